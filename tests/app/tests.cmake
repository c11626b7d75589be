vek_add_test(tst_everywindow LABEL app SOURCES app/tst_everywindow.cpp support/EveryWindow.h)
vek_add_test(tst_newoffice LABEL app SOURCES app/tst_newoffice.cpp support/ReadmeSetup.h)
vek_add_test(tst_newuserroad LABEL app SOURCES app/tst_newuserroad.cpp support/ReadmeSetup.h support/EveryWindow.h)
vek_add_test(tst_generatedoffice LABEL app SOURCES app/tst_generatedoffice.cpp support/EveryWindow.h DEPENDS vek_generator)
