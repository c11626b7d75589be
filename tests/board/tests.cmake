vek_add_test(tst_boardstatus LABEL board SOURCES board/tst_boardstatus.cpp board/BoardFixture.h DEPENDS vek_board)
vek_add_test(tst_boardsaves LABEL board SOURCES board/tst_boardsaves.cpp board/BoardFixture.h DEPENDS vek_board)
vek_add_test(tst_boardwindows LABEL board SOURCES board/tst_boardwindows.cpp board/BoardFixture.h board/BoardWindowDrives.h
    DEPENDS vek_board)
