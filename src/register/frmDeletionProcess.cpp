/*
 * Lays out a child window with a heading, a year box with a search button, a grid of eight columns
 * and a bar of two commands. The constructor does all the work: FormFrame supplies the heading,
 * the body and the command bar, and the pieces are added from top to bottom. The grid's columns
 * come from one table of captions and widths, and the model starts without rows.
 */
#include "frmDeletionProcess.h"
#include "platform/ui/OptionalDateEdit.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/FormFrame.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace vek {

frmDeletionProcess::frmDeletionProcess(QWidget* parent) : QWidget(parent)
{
    const QString caption = QStringLiteral("Deletion Process of Contractors");
    FormFrame frame(this, QStringLiteral("frmDeletionProcess"), caption, FormFrame::Style::Child);
    Label1 = frame.addHeading(QStringLiteral("Label1"), caption, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody(QMargins(8, 8, 8, 4), 8);

    auto* yearRow = new QHBoxLayout;
    Label4 = new QLabel(QStringLiteral("Select the &Financial Year : "), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    // The yyyy format shows just the year, though a QDateEdit still holds a whole date with an
    // unseen day and month.
    DTPicker1 = makeDateBox(QStringLiteral("DTPicker1"), QString(), this, QStringLiteral("yyyy"));
    DTPicker1->setCalendarPopup(false);
    Label4->setBuddy(DTPicker1);
    cmdSearch = new QPushButton(this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setIcon(searchIcon());
    cmdSearch->setToolTip(QStringLiteral("Click to retrieve the list of Contractors to be deleted"));
    cmdSearch->setAutoDefault(false);
    yearRow->addWidget(Label4);
    yearRow->addWidget(DTPicker1);
    yearRow->addWidget(cmdSearch);
    yearRow->addStretch(1);
    body->addLayout(yearRow);

    // Captions and widths in the order of the model's columns. The widths are twips, turned into
    // pixels for the grid's font below. A ninth entry would also need the 8 in the model and in
    // the loop raised, or it would not show.
    const std::pair<const char*, int> columns[] = {{"SNo.", 540},
                                                   {"Name of the Contractor", 2445},
                                                   {"Category", 1425},
                                                   {"Type ", 1710},
                                                   {"Class", 1065},
                                                   {"Date of First Reminder", 1440},
                                                   {"Date of Second Reminder", 1275},
                                                   {"Date of Int. to Delete", 1515}};
    m_columns = new QStandardItemModel(0, 8, this);
    auto* grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("dgdDeleteContractor"));
    grid->setModel(m_columns);
    // The captions break at blanks to show whole at the columns' widths.
    grid->setWrappedHeader();
    dgdDeleteContractor = grid;
    dgdDeleteContractor->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This must follow setModel: the header has no sections to size until a model with columns is
    // attached.
    for (int c = 0; c < 8; ++c) {
        m_columns->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(columns[c].first));
        dgdDeleteContractor->setColumnWidth(c, twips(columns[c].second, dgdDeleteContractor->font()));
    }
    body->addWidget(dgdDeleteContractor, 1);

    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    look.fillWidth = false;
    look.centred = true;
    look.minButton = QSize(100, 33);
    // The buttons come back through the two pointers, so Command3 and cmdCancel can be used only
    // after this call.
    frame.addCommandBar(
        {{QStringLiteral("Command3"), QStringLiteral("Confirm &Delete"),
          QStringLiteral("Delete an ARF Record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Cancel the entry")}},
        look, {&Command3, &cmdCancel});
    Command3->setEnabled(false);
    cmdCancel->setEnabled(false);
    frame.setClientSizeTwips(11385, 6405);

    connect(cmdSearch, &QPushButton::clicked, this, &frmDeletionProcess::cmdSearch_Click);
}

} // namespace vek
