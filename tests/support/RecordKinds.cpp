#include "RecordKinds.h"

#include "applicant/AppDetailTables.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "board/BoardStores.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaMaster.h"
#include "inspection/InspectionStore.h"
#include "inspection/frmInspectionDetails.h"
#include "register/ChangeInfo.h"
#include "register/frmChangeInfo.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace vek::test {

namespace {

// ---- the application types a file window takes ----------------------------------------------------

// The kinds of the application types a window takes, each as `kindOf` tells it: every type the
// program knows (appltype) but the temporary registration, whose file has windows of its own.
using TypeKind = QString (*)(qint64 type);

QStringList kindsOfTypes(TypeKind kindOf)
{
    QStringList kinds;
    for (const qint64 type : {appltype::kFirstRegistration, appltype::kUpgrading, appltype::kReview})
        if (!kinds.contains(kindOf(type)))
            kinds << kindOf(type);
    return kinds;
}

// The kind of the application a window of the type W binds.
template <class W> QString typeKindShown(QWidget* w, TypeKind kindOf)
{
    auto* f = qobject_cast<W*>(w);
    return f && f->boundKey().isValid() ? kindOf(f->boundKey().applTypeId) : QString();
}

// An applicant's file: a first registration's, and an upgrading's or a review's, which carries the
// contractor's registration besides.
QString fileKind(qint64 type)
{
    return appltype::isUpgrade(type) ? QStringLiteral("an upgrading's or review's file")
                                     : QStringLiteral("a first registration's file");
}

// The inspection: its save writes the projects inspected of an application of a type that has them.
QString inspectionKind(qint64 type)
{
    return isProjectType(type) ? QStringLiteral("an inspection with the projects inspected")
                               : QStringLiteral("an inspection without projects");
}

// ---- Change of Basic Info ----------------------------------------------------------------------------

// The save's paths (RenamePath): the applied class alone, or the whole basic information, which
// writes the register of a registered contractor and the firm profile's category where the profile
// holds the category the window shows. At another location than the clerk's the office server holds
// the save to the rename's rules there (the application, its register entry and the firm profile's
// category as the application's), and the save stamps the application with every change of its
// register.
QString basicInfoKind(RenamePath path, bool registered, bool profileAsShown, bool elsewhere)
{
    if (path == RenamePath::ClassOnly)
        return QStringLiteral("an application whose reference an application of another type carries");
    if (elsewhere)
        return registered ? QStringLiteral("a registered contractor's application at another location")
                          : QStringLiteral("an application not registered at another location");
    return QStringLiteral("%1 whose firm profile holds %2")
        .arg(registered ? QStringLiteral("a registered contractor's application")
                        : QStringLiteral("an application not registered"),
             profileAsShown ? QStringLiteral("the category shown") : QStringLiteral("another category"));
}

QStringList basicInfoKinds()
{
    QStringList kinds;
    for (const RenamePath path : {RenamePath::Full, RenamePath::ClassOnly})
        for (const bool registered : {false, true})
            for (const bool profileAsShown : {false, true})
                for (const bool elsewhere : {false, true})
                    if (!kinds.contains(basicInfoKind(path, registered, profileAsShown, elsewhere)))
                        kinds << basicInfoKind(path, registered, profileAsShown, elsewhere);
    return kinds;
}

// The kind of the application the window's search binds, as the window's store reads it.
QString basicInfoKindShown(QWidget* w)
{
    auto* f = qobject_cast<frmChangeInfo*>(w);
    if (!f)
        return {};
    const auto info = ChangeInfoStore(cnVEK()).search(f->txtRefNo->text());
    if (!info)
        return {};
    bool asShown = !info->profileRead.rows.isEmpty();
    for (const QVariantList& row : info->profileRead.rows)
        asShown = asShown && row.value(0).toLongLong() == info->category;
    return basicInfoKind(info->path, info->registered, asShown,
                         info->app.locCode.trimmed().compare(gstrLocCode.trimmed(), Qt::CaseInsensitive) !=
                             0);
}

// ---- the meetings' bodies --------------------------------------------------------------------------

QString bodyKind(MeetingBody body, const QString& what)
{
    return what.arg(body == MeetingBody::Board ? QStringLiteral("the board")
                                               : QStringLiteral("the management"));
}

QStringList bodyKinds(const QString& what)
{
    return {bodyKind(MeetingBody::Management, what), bodyKind(MeetingBody::Board, what)};
}

// The body whose rows a board window shows, by its option buttons.
template <class W> QString bodyKindShown(QWidget* w, const QString& what)
{
    auto* f = qobject_cast<W*>(w);
    if (!f || f->optMgmt->isChecked() == f->optBoard->isChecked())
        return {};
    return bodyKind(f->optBoard->isChecked() ? MeetingBody::Board : MeetingBody::Management, what);
}

const QString kMeetings = QStringLiteral("a meeting of %1");
const QString kSubmissions = QStringLiteral("the submissions to %1");

// ---- the criteria groups -------------------------------------------------------------------------------

// The save writes a group's distribution points beside the groups while they are shown.
const QString kGroups = QStringLiteral("the groups alone");
const QString kDistribution = QStringLiteral("the groups with a group's distribution points shown");

QString criteriaKindShown(QWidget* w)
{
    auto* f = qobject_cast<frmCriteriaMaster*>(w);
    if (!f)
        return {};
    return f->shownGroup() != 0 && !f->frCritDist->isHidden() ? kDistribution : kGroups;
}

} // namespace

const QList<RecordKinds>& recordKinds()
{
    static const QList<RecordKinds> list{
        {QStringLiteral("frmFstRegUpgrdApplicantDetails"), kindsOfTypes(fileKind),
         [](QWidget* w) { return typeKindShown<frmFstRegUpgrdApplicantDetails>(w, fileKind); }},
        {QStringLiteral("frmChangeInfo"), basicInfoKinds(), basicInfoKindShown},
        {QStringLiteral("frmInspectionDetails"), kindsOfTypes(inspectionKind),
         [](QWidget* w) { return typeKindShown<frmInspectionDetails>(w, inspectionKind); }},
        {QStringLiteral("frmMgmtBoardApproval"), bodyKinds(kMeetings),
         [](QWidget* w) { return bodyKindShown<frmMgmtBoardApproval>(w, kMeetings); }},
        {QStringLiteral("frmMBSub"), bodyKinds(kSubmissions),
         [](QWidget* w) { return bodyKindShown<frmMBSub>(w, kSubmissions); }},
        {QStringLiteral("frmCriteriaMaster"), {kGroups, kDistribution}, criteriaKindShown},
    };
    return list;
}

const RecordKinds* recordKindsOf(const QString& window)
{
    for (const RecordKinds& k : recordKinds())
        if (k.window.compare(window, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

} // namespace vek::test
