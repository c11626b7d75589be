#pragma once

#include "platform/db/Recordset.h"

#include <QDialog>
#include <memory>

namespace vek {

class DataGrid;
class GridModel;

namespace multiappltext {
inline const QString kCaption = QStringLiteral("Multiple Applciation Details");
// The ten columns of the list: the field of vMultiApplication and its caption.
inline const QStringList kFields = {QStringLiteral("RefNo"),       QStringLiteral("RegNo"),
                                    QStringLiteral("Name"),        QStringLiteral("Address"),
                                    QStringLiteral("ApplTypes"),   QStringLiteral("Category"),
                                    QStringLiteral("Type"),        QStringLiteral("ClsAppl"),
                                    QStringLiteral("ClassAprove"), QStringLiteral("CtrId")};
inline const QStringList kCaptions = {QStringLiteral("Temporary Ref.No"),
                                      QStringLiteral("Registration Number"),
                                      QStringLiteral("Name"),
                                      QStringLiteral("Address"),
                                      QStringLiteral("Application Type"),
                                      QStringLiteral("Category"),
                                      QStringLiteral("Type"),
                                      QStringLiteral("Class Applied"),
                                      QStringLiteral("Class Approved"),
                                      QStringLiteral("Contractor ID")};
} // namespace multiappltext

// The contractor's applications of every location, read-only, in a modal list over the
// applicant-details window. The list reads its own rows on each load; it writes nothing.
class frmMultiAppl : public QDialog
{
    Q_OBJECT
public:
    explicit frmMultiAppl(QWidget* parent = nullptr);
    ~frmMultiAppl() override;

    // Reads the applications of contractor `ctrId` into the grid; false with the error.
    bool load(qint64 ctrId, DbError* error = nullptr);

    DataGrid* dgdMultiAppl = nullptr;

private:
    std::unique_ptr<Recordset> m_rows;
    GridModel* m_model = nullptr;
};

} // namespace vek
