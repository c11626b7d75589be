#pragma once

#include "CriteriaStores.h"
#include "masters/GridMaster.h"

class QGroupBox;

namespace vek {

namespace critmaster {
inline const QString kCaption = QStringLiteral("Criteria Group");
inline const QString kHeading = QStringLiteral("Criteria Group Master");
inline const QString kDuplicate = QStringLiteral("Criteria Group Already Exists");
inline const QString kFixedGroup = QStringLiteral("Related Data Exist Cannot Delete");
inline const QString kCannotBeBlank = QStringLiteral("Criteria Group Description cannot be blank ");
inline const QString kDistCaption = QStringLiteral("Criteria Distribution");
inline const QString kDistCaptionFor = QStringLiteral("Criteria Distribution for ");
inline const QString kOnlyNumbers = QStringLiteral("Please enter only numbers");
inline const QString kPointsLabel = QStringLiteral("Points");
inline const QString kNegativePoints = QStringLiteral("Points cannot be less than 0");
} // namespace critmaster

// The criteria groups: name, checklist flag, distribution flag and marks, edited as the code
// tables are. A double click on a stored group shows its points distribution below the grid;
// after Edit the points can be typed, and Save writes the groups, the shown points and the
// group's marks (their sum) in one transaction. Every row's points are a number of at least 0:
// an empty, negative or non-numeric cell is refused as it is typed, and Save refuses a shown
// distribution with a row without points, writing nothing and keeping the edits. The audit stamp
// is written when a distribution flag is entered. The groups with a fixed meaning are never
// deleted.
class frmCriteriaMaster : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCriteriaMaster(QWidget* parent = nullptr);
    ~frmCriteriaMaster() override;
    static const GridMasterConfig& settings();

    DataGrid* const dgdCriteriaMaster;
    QGroupBox* frCritDist = nullptr;
    DataGrid* dgdCritDist = nullptr;

    // The group whose distribution is shown; 0 when none is.
    qint64 shownGroup() const { return m_shownGroup; }

public slots:
    void cmdNew_Click() override;
    void cmdEdit_Click() override;
    void cmdDelete_Click() override;
    // Shows the distribution of the current group (a stored one).
    void dgdCriteriaMaster_DblClick();

protected:
    bool checkCell(int row, const QString& field, QVariant& value) override;
    bool checkRow(int row) override;
    bool checkBeforeSave() override;
    void prepareRow(int) override {}
    bool writeChanges(DbError* error) override;
    void reportSaved() override;
    // The groups, and the distribution shown, as stored (Cancel, and Yes to reading again).
    void readStoredAgain() override;

private:
    void buildDistribution();
    bool showDistribution(qint64 groupId, const QString& name);

    std::unique_ptr<Recordset> m_dist;
    GridModel* m_distModel = nullptr;
    qint64 m_shownGroup = 0;
    QString m_shownName;
};

} // namespace vek
