/*
 * Keeps the one registered board-paper handler, which the inspection window's button fetches
 * through boardPaperHandler and calls.
 */
#include "BoardPaper.h"

namespace vek {

namespace {
// A function-local static is built on first use, so a registration made during static
// initialisation still finds it ready.
BoardPaperHandler& handler()
{
    static BoardPaperHandler h;
    return h;
}
} // namespace

void setBoardPaperHandler(BoardPaperHandler h)
{
    handler() = std::move(h);
}

const BoardPaperHandler& boardPaperHandler()
{
    return handler();
}

} // namespace vek
