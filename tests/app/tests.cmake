vek_add_test(tst_everywindow LABEL app SOURCES app/tst_everywindow.cpp support/EveryWindow.h)
vek_add_test(tst_newoffice LABEL app SOURCES app/tst_newoffice.cpp support/ReadmeSetup.h)
vek_add_test(tst_newuserroad LABEL app SOURCES app/tst_newuserroad.cpp support/ReadmeSetup.h support/EveryWindow.h)
vek_add_test(tst_twoclerks LABEL app SOURCES app/tst_twoclerks.cpp DEPENDS vek_applicant vek_requirements vek_tempreg)
