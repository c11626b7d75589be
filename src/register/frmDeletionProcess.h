#pragma once

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vek {

// The deletion process of contractors: the layout of a yearly list of contractors to be deleted.
// It reads and writes nothing; its search does nothing and its two commands stay disabled.
class frmDeletionProcess : public QWidget
{
    Q_OBJECT
public:
    explicit frmDeletionProcess(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label4;
    QDateEdit* DTPicker1;
    QPushButton* cmdSearch;
    QTableView* dgdDeleteContractor;
    QPushButton* Command3;
    QPushButton* cmdCancel;

public slots:
    void cmdSearch_Click() {}

private:
    QStandardItemModel* m_columns;
};

} // namespace vek
