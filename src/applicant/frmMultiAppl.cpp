/*
 * Fills a read-only grid dialog from a recordset that the dialog owns. The constructor binds the
 * grid model to the recordset before anything is read; load() then closes and reopens that same
 * object for the given contractor, so the model's binding holds from one load to the next.
 */
#include "frmMultiAppl.h"

#include "ApplicantDetailsStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FormFrame.h"
#include "shell/VEKDatEnv.h"

#include <QVBoxLayout>

namespace vek {

frmMultiAppl::frmMultiAppl(QWidget* parent) : QDialog(parent), m_rows(std::make_unique<Recordset>(cnVEK()))
{
    FormFrame frame(this, QStringLiteral("frmMultiAppl"), multiappltext::kCaption, FormFrame::Style::Dialog);
    QVBoxLayout* body = frame.addBody({0, 0, 0, 0}, 0);
    m_model = new GridModel(this);
    m_model->setRecordset(m_rows.get());
    m_model->setColumns(multiappltext::kFields, multiappltext::kCaptions);
    m_model->setReadOnly(true);
    dgdMultiAppl = new DataGrid(this);
    dgdMultiAppl->setObjectName(QStringLiteral("dgdMultiAppl"));
    dgdMultiAppl->setGridModel(m_model);
    dgdMultiAppl->setWidenToCaptions(true);
    // The firms' names and addresses read whole, as far as a typical one goes.
    dgdMultiAppl->setWidenToValues(true);
    body->addWidget(dgdMultiAppl, 1);
    frame.setSizeTwips(12000, 4000);
    frame.centre();
}

frmMultiAppl::~frmMultiAppl() = default;

bool frmMultiAppl::load(qint64 ctrId, DbError* error)
{
    // The recordset is reused between loads, so the rows of an earlier contractor are let go
    // first.
    m_rows->close();
    return m_rows->open(ApplicantDetailsStore::multiApplicationsQuery(), {ctrId}, Recordset::Lock::ReadOnly,
                        error);
}

} // namespace vek
