vek_add_test(tst_everywindow LABEL app SOURCES app/tst_everywindow.cpp support/EveryWindow.h)
vek_add_test(tst_newoffice LABEL app SOURCES app/tst_newoffice.cpp support/ReadmeSetup.h)
vek_add_test(tst_newuserroad LABEL app SOURCES app/tst_newuserroad.cpp app/ApplicationRoad.h support/ReadmeSetup.h
    support/EveryWindow.h)
vek_add_test(tst_twoclerks LABEL app SOURCES app/tst_twoclerks.cpp DEPENDS vek_applicant vek_requirements vek_tempreg)
vek_add_test(tst_generatedoffice LABEL app SOURCES app/tst_generatedoffice.cpp support/EveryWindow.h support/GeneratedOffice.h DEPENDS vek_generator)
vek_add_test(tst_typedvalues LABEL app SOURCES app/tst_typedvalues.cpp support/EveryWindow.h support/GeneratedOffice.h DEPENDS vek_generator)
vek_add_test(tst_receivedsubtype LABEL app SOURCES app/tst_receivedsubtype.cpp)
vek_add_test(tst_regionlistshown LABEL app SOURCES app/tst_regionlistshown.cpp)
vek_add_test(tst_signedout LABEL app SOURCES app/tst_signedout.cpp support/EveryWindow.h)
vek_add_test(tst_writepaths LABEL app SOURCES app/tst_writepaths.cpp support/EveryWindow.h DEPENDS vek_generator)
vek_add_test(tst_rowmenuraces LABEL app UNITY_GROUP rowmenuraces SOURCES app/tst_rowmenuraces.cpp
    DEPENDS vek_tempreg vek_inspection vek_biodata)
vek_add_test(tst_unchangedsaves LABEL app SOURCES app/tst_unchangedsaves.cpp support/EveryWindow.h DEPENDS vek_generator)
vek_add_test(tst_everycontrolsaves LABEL app UNITY_GROUP everycontrolsaves SOURCES app/tst_everycontrolsaves.cpp
    support/EveryWindow.h support/GeneratedOffice.h DEPENDS vek_generator)
vek_add_test(tst_rowmenupointed LABEL app UNITY_GROUP rowmenupointed SOURCES app/tst_rowmenupointed.cpp support/EveryWindow.h support/GeneratedOffice.h
    DEPENDS vek_generator)
vek_add_test(tst_rowmenushown LABEL app UNITY_GROUP rowmenushown SOURCES app/tst_rowmenushown.cpp support/EveryWindow.h support/GeneratedOffice.h
    DEPENDS vek_generator)
vek_add_test(tst_newlocation LABEL app SOURCES app/tst_newlocation.cpp app/ApplicationRoad.h support/ReadmeSetup.h
    support/EveryWindow.h)
vek_add_test(tst_officeday LABEL app SOURCES app/tst_officeday.cpp app/ApplicationRoad.h support/ReadmeSetup.h
    support/EveryWindow.h board/BoardFixture.h board/BoardWindowDrives.h DEPENDS vek_board vek_intake)
vek_add_test(tst_sharedmasterlists LABEL app UNITY_GROUP sharedmasterlists SOURCES app/tst_sharedmasterlists.cpp support/EveryWindow.h
    inspection/InspectionFixture.h inspection/InspectionWindowDriver.h DEPENDS vek_inspection vek_criteria
    vek_requirements)
vek_add_test(tst_afterabox LABEL app SOURCES app/tst_afterabox.cpp support/EveryWindow.h support/GeneratedOffice.h DEPENDS vek_generator)
vek_add_test(tst_everywindowfits LABEL app UNITY_GROUP everywindowfits SOURCES app/tst_everywindowfits.cpp
    support/EveryWindow.h DEPENDS vek_reports)
vek_add_test(tst_renamedmeanwhile LABEL app SOURCES app/tst_renamedmeanwhile.cpp support/EveryWindow.h
    support/GeneratedOffice.h DEPENDS vek_generator)
