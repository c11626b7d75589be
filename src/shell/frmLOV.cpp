#include "frmLOV.h"

#include "ComMod.h"
#include "GridEditors.h"
#include "VEKDatEnv.h"
#include "clsLOV.h"
#include "platform/db/QueryStream.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);

// The text form of a listed value.
QString listText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

} // namespace

LOVFindKey ParseLOVFindText(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    const qsizetype length = trimmed.size();
    const qsizetype percent = typed.indexOf(QLatin1Char('%')) + 1; // 1-based, 0 when absent
    if (percent == 0)
        return {0, trimmed};
    if (percent == 1 && length > 1)
        return {1, trimmed.mid(1)};
    // The "%" ends the text: blanks typed before it shift its place, and then it does not.
    if (percent > 0 && percent == length && trimmed.indexOf(QLatin1Char('%')) + 1 == length)
        return {0, trimmed.left(length - 1)};
    return {0, QString()};
}

int FindLOVRow(const FlexGrid* grid, const LOVFindKey& key)
{
    if (key.column >= grid->cols() && !key.key.isEmpty())
        return -1;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r)
        if (grid->textMatrix(r, key.column).startsWith(key.key, Qt::CaseInsensitive))
            return r;
    return -1;
}

void HighlightLOVRow(FlexGrid* grid)
{
    const int row = grid->row();
    if (row < grid->fixedRows())
        return; // nothing chosen yet: the header is never painted
    const QColor caption = grid->palette().color(QPalette::Active, QPalette::Highlight);
    for (int c = 0; c < grid->cols(); ++c) {
        grid->setCellBackColor(row, c, caption);
        grid->setCellForeColor(row, c, kWhite);
    }
    gintLOVRow = row;
    grid->setCol(0);
}

void UnhighlightLOVRow(FlexGrid* grid)
{
    if (gintLOVRow >= 1 && gintLOVRow < grid->rows()) {
        for (int c = 0; c < grid->cols(); ++c) {
            grid->setCellForeColor(gintLOVRow, c, QColor());
            grid->setCellBackColor(gintLOVRow, c, kWhite);
        }
    }
    gintLOVRow = 0;
}

ListOfValues::ListOfValues(QWidget* parent)
    : QWidget(parent), Label1(new QLabel(lovtext::kFindLabel, this)),
      txtFind(new QLineEdit(lovtext::kFindStart, this)), cmdFind(new QPushButton(lovtext::kFindButton, this)),
      msfLOV(new FlexGrid(this)), cmdOK(new QPushButton(lovtext::kOK, this)),
      cmdCancel(new QPushButton(lovtext::kCancel, this))
{
    setObjectName(QStringLiteral("ListOfValues"));
    Label1->setObjectName(QStringLiteral("Label1"));
    txtFind->setObjectName(QStringLiteral("txtFind"));
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    msfLOV->setObjectName(QStringLiteral("msfLOV"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(lovtext::kCancelTip);
    Label1->setBuddy(txtFind);
    for (QPushButton* b : {cmdFind, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        setButtonSize(b, QSize(57, 27));
    }
    cmdFind->setDefault(true); // Enter in the find box finds
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(true);
    msfLOV->installEventFilter(this);
    txtFind->installEventFilter(this);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(Label1);
    findRow->addWidget(txtFind, 1);
    findRow->addWidget(cmdFind);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 6, 8);
    layout->setSpacing(6);
    layout->addLayout(findRow);
    layout->addWidget(msfLOV, 1);
    layout->addLayout(buttons);
    setTabOrder(txtFind, cmdFind);
    setTabOrder(cmdFind, msfLOV);
    setTabOrder(msfLOV, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    msfLOV->setRows(1);
    msfLOV->setCols(2);
    msfLOV->setSelectionKind(FlexGrid::SelectionKind::ByRow);
    // Firms whose names begin alike are told apart: the columns show a typical value whole.
    msfLOV->setWidenToValues(true);

    connect(cmdFind, &QPushButton::clicked, this, &ListOfValues::cmdFind_Click);
    connect(cmdOK, &QPushButton::clicked, this, &ListOfValues::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ListOfValues::cmdCancel_Click);
    connect(txtFind, &QLineEdit::textChanged, this, &ListOfValues::txtFind_Change);
    connect(msfLOV, &FlexGrid::selChange, this, &ListOfValues::msfLOV_SelChange);
    connect(msfLOV, &FlexGrid::scroll, this,
            [this] { msfLOV->setHighLight(FlexGrid::HighLight::WithFocus); });
    connect(msfLOV, &FlexGrid::dblClick, this, [this] {
        emit DblClick();
        cmdOK_Click();
    });
}

ListOfValues::~ListOfValues()
{
    stopLoading();
}

void ListOfValues::initialize()
{
    const clsLOV& lov = gobjLOV();
    m_active = !lov.Query().isEmpty();
    if (!m_active)
        return;
    m_cancelled = false;
    if (QWidget* host = window(); host != this)
        host->setWindowTitle(lov.Caption());
    SetupListHeader();
    FillList();
}

void ListOfValues::SetupListHeader()
{
    const clsLOV& lov = gobjLOV();
    msfLOV->setRows(1);
    msfLOV->setFixedCols(0);
    msfLOV->setCols(std::max(1, lov.Fields()));
    msfLOV->setFixedCols(1);
    msfLOV->setTextMatrix(0, 0, lov.Col1Name());
    msfLOV->setColWidth(0, lov.ColWidth1());
    if (lov.Fields() >= 2) {
        msfLOV->setTextMatrix(0, 1, lov.Col2Name());
        msfLOV->setColWidth(1, lov.ColWidth2());
    }
}

void ListOfValues::FillList()
{
    const clsLOV& lov = gobjLOV();
    // The rows are read forward while the query runs: the first slice shows as soon as it has
    // arrived, the rest follows a slice per turn of the event loop.
    std::unique_ptr<QueryStream> stream = takeLOVRows(cnVEK(), lov.Query(), lov.QueryValues());
    DbError error;
    if (!stream)
        stream = std::make_unique<QueryStream>(cnVEK());
    if (stream->atEnd() && !stream->open(lov.Query(), lov.QueryValues(), &error)) {
        ShowDbError(error);
        m_failed = true;
        return;
    }
    m_stream = std::move(stream);
    m_fields = lov.Fields();
    if (fetchRows(s_firstRows))
        QTimer::singleShot(0, this, &ListOfValues::continueLoading);
}

void ListOfValues::setSliceRows(int firstRows, int sliceRows)
{
    s_firstRows = std::max(1, firstRows);
    s_sliceRows = std::max(1, sliceRows);
}

bool ListOfValues::fetchRows(int maxRows, bool arrivedOnly, int* taken)
{
    if (!m_stream)
        return false;
    std::vector<QVariantList> records;
    records.reserve(size_t(std::min(maxRows, 4096)));
    DbError error;
    const bool more = m_stream->read(
        maxRows, &records, &error, arrivedOnly ? QueryStream::Wait::ArrivedOnly : QueryStream::Wait::ForRows);
    if (taken)
        *taken = int(records.size());
    // Every record gives one row at its place; a record with a Null in a shown column gives a
    // blank row.
    QList<QStringList> rows;
    rows.reserve(qsizetype(records.size()));
    const int shown = m_fields >= 1 && m_fields <= 3 ? std::min(m_fields, m_stream->fieldCount()) : 0;
    for (const QVariantList& record : records) {
        QStringList cells;
        bool blank = shown < m_fields;
        for (int c = 0; c < shown && !blank; ++c)
            blank = record.at(c).isNull();
        if (shown > 0 && !blank) {
            cells.reserve(shown);
            for (int c = 0; c < shown; ++c)
                cells.append(listText(record.at(c)));
        }
        rows.append(std::move(cells));
    }
    msfLOV->appendRows(rows);
    if (!more) {
        m_stream.reset();
        if (error.isError())
            ShowDbError(error);
    }
    return more;
}

void ListOfValues::continueLoading()
{
    // Only the rows that have arrived: the window never waits for the server here. While none
    // has, the next look comes a little later rather than at once.
    int taken = 0;
    if (fetchRows(s_sliceRows, true, &taken))
        QTimer::singleShot(taken > 0 ? 0 : kIdleLookMs, this, &ListOfValues::continueLoading);
}

void ListOfValues::loadAll()
{
    while (fetchRows(s_sliceRows)) {
    }
}

void ListOfValues::stopLoading()
{
    m_stream.reset();
}

void ListOfValues::resetFindMarks()
{
    const QList<int> painted = msfLOV->formattedRows();
    for (int r : painted) {
        if (r < msfLOV->fixedRows())
            continue;
        msfLOV->setCellBackColor(r, 0, QColor());
        if (msfLOV->cols() > 1)
            msfLOV->setCellBackColor(r, 1, kWhite);
    }
}

void ListOfValues::cmdFind_Click()
{
    loadAll();
    const LOVFindKey key = ParseLOVFindText(txtFind->text());
    resetFindMarks();
    const int row = FindLOVRow(msfLOV, key);
    if (row < 0) {
        MsgBox(lovtext::kNoData, vb::Critical | vb::OKOnly, lovtext::kNoDataTitle);
        return;
    }
    const int col = std::min(key.column, msfLOV->cols() - 1);
    m_painting = true;
    msfLOV->setCurrentCell(row, col);
    UnhighlightLOVRow(msfLOV);
    HighlightLOVRow(msfLOV);
    msfLOV->setCol(col);
    msfLOV->setRowSel(row);
    m_painting = false;
    msfLOV->setTopRow(row);
    msfLOV->setHighLight(FlexGrid::HighLight::WithFocus);
    msfLOV->setCellBackColor(kBlue);
    msfLOV->viewport()->update();
}

void ListOfValues::startFind(const QString& typed)
{
    txtFind->setText(typed);
    m_typedStart = true;
}

void ListOfValues::enterList()
{
    if (msfLOV->rows() <= msfLOV->fixedRows())
        return;
    // The row painted as chosen (found or clicked) stays chosen; otherwise the first row is.
    const int current = msfLOV->row();
    const bool painted = current >= msfLOV->fixedRows() && current < msfLOV->rows() && gintLOVRow == current;
    const int row = painted ? current : msfLOV->fixedRows();
    m_painting = true;
    msfLOV->setCurrentCell(row, 0);
    UnhighlightLOVRow(msfLOV);
    HighlightLOVRow(msfLOV);
    m_painting = false;
    msfLOV->setFocus(Qt::TabFocusReason);
}

bool ListOfValues::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog coming up gives its focus widget the focus as a Tab does, and a find box so focused
    // selects its text: what was typed to open the list would go with the next key. The box takes
    // that first focus with the cursor after the text instead.
    if (watched == txtFind && event->type() == QEvent::FocusIn && m_typedStart) {
        m_typedStart = false;
        static_cast<QObject*>(txtFind)->event(event);
        txtFind->deselect();
        txtFind->end(false);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter in the grid chooses the highlighted row: it never reaches the window's default
    // button, Find, which would select the first match again.
    if (watched == msfLOV && plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        cmdOK_Click();
        return true;
    }
    // Down in the find box goes on into the list, choosing a row there.
    if (watched == txtFind && plain && key->key() == Qt::Key_Down) {
        enterList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ListOfValues::cmdOK_Click()
{
    emit closeRequested();
}

void ListOfValues::cmdCancel_Click()
{
    m_cancelled = true;
    emit closeRequested();
}

void ListOfValues::txtFind_Change()
{
    UnhighlightLOVRow(msfLOV);
}

void ListOfValues::msfLOV_SelChange()
{
    if (m_painting)
        return;
    m_painting = true;
    UnhighlightLOVRow(msfLOV);
    HighlightLOVRow(msfLOV);
    m_painting = false;
}

std::optional<QString> ListOfValues::returnValue() const
{
    if (!m_active || m_cancelled)
        return std::nullopt;
    const int row = msfLOV->row();
    if (row < msfLOV->fixedRows() || row >= msfLOV->rows())
        return std::nullopt; // no data row chosen (an empty list included)
    switch (gobjLOV().ReturnField()) {
    case 1:
        return msfLOV->textMatrix(row, 0);
    case 2:
        return msfLOV->textMatrix(row, 1);
    default:
        return QString();
    }
}

std::optional<QStringList> ListOfValues::chosenRow() const
{
    if (!returnValue())
        return std::nullopt;
    QStringList cells;
    for (int c = 0; c < msfLOV->cols(); ++c)
        cells << msfLOV->textMatrix(msfLOV->row(), c);
    return cells;
}

std::optional<QString> ListOfValues::writeBack()
{
    stopLoading();
    const std::optional<QString> value = returnValue();
    if (value && gctlLOVTarget)
        SetControlText(gctlLOVTarget, *value);
    return value;
}

frmLOV::frmLOV(QWidget* owner) : QDialog(owner)
{
    // The window's font first: the list's controls are made in it, not made and then changed to
    // it one by one (each change lays the grid out again).
    FormFrame frame(this, QStringLiteral("frmLOV"), lovtext::kCaption, FormFrame::Style::Dialog);
    ListOfValues1 = new ListOfValues(this);
    ListOfValues1->setObjectName(QStringLiteral("ListOfValues1"));
    setModal(true);
    frame.layout()->addWidget(ListOfValues1);
    frame.setClientSizeTwips(4290, 4290);
    frame.centre();
    connect(ListOfValues1, &ListOfValues::closeRequested, this, [this] { done(QDialog::Accepted); });
    ListOfValues1->initialize();
    ListOfValues1->txtFind->setFocus();
}

void frmLOV::done(int result)
{
    // Every way of closing ends here; the close box (reject without Cancel) acts as OK.
    if (!m_closed) {
        m_closed = true;
        m_pickedRow = ListOfValues1->chosenRow();
        m_picked = ListOfValues1->writeBack();
    }
    Q_UNUSED(result);
    QDialog::done(m_picked ? QDialog::Accepted : QDialog::Rejected);
}

void frmLOV::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ListOfValues1->cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<QString> ShowLOV(QWidget* owner, QWidget* target)
{
    gctlLOVTarget = target;
    frmLOV form(owner);
    // A query that fails has been reported: no empty list opens, nothing is written.
    if (form.ListOfValues1->failed())
        return std::nullopt;
    execDialog(&form);
    return form.picked();
}

std::optional<QStringList> ShowLOVRow(QWidget* owner, const QString& find)
{
    gctlLOVTarget = nullptr;
    frmLOV form(owner);
    if (form.ListOfValues1->failed())
        return std::nullopt;
    if (!find.isEmpty())
        form.ListOfValues1->startFind(find);
    execDialog(&form);
    return form.pickedRow();
}

} // namespace vek
