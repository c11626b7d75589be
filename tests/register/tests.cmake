vek_add_test(tst_renamereference LABEL register SOURCES register/tst_renamereference.cpp
    register/RegisterFixture.h DEPENDS vek_register)
vek_add_test(tst_keysasread LABEL register SOURCES register/tst_keysasread.cpp
    register/RegisterFixture.h support/EveryWindow.h DEPENDS vek_register vek_reports)
vek_add_test(tst_changeinfowindow LABEL register SOURCES register/tst_changeinfowindow.cpp
    register/RegisterFixture.h DEPENDS vek_register)
vek_add_test(tst_statusevents LABEL register SOURCES register/tst_statusevents.cpp
    register/RegisterFixture.h register/StatusFixture.h DEPENDS vek_register)
vek_add_test(tst_filemovements LABEL register SOURCES register/tst_filemovements.cpp
    register/RegisterFixture.h register/StatusFixture.h register/MovementFixture.h DEPENDS vek_register)
vek_add_test(tst_registerwindows LABEL register SOURCES register/tst_registerwindows.cpp
    register/RegisterFixture.h register/StatusFixture.h register/MovementFixture.h DEPENDS vek_register vek_reports)
vek_add_test(tst_renameguard LABEL register SOURCES register/tst_renameguard.cpp
    register/RegisterFixture.h DEPENDS vek_register vek_applicant vek_generator)
vek_add_test(tst_registereddetails LABEL register SOURCES register/tst_registereddetails.cpp DEPENDS vek_register)
vek_add_test(tst_regcontdet LABEL register SOURCES register/tst_regcontdet.cpp DEPENDS vek_register)
vek_add_test(tst_statuseventsshown LABEL register SOURCES register/tst_statuseventsshown.cpp
    register/RegisterFixture.h register/StatusFixture.h support/BoxShot.h DEPENDS vek_register)
vek_add_test(tst_renamemeanwhile LABEL register SOURCES register/tst_renamemeanwhile.cpp
    register/RegisterFixture.h DEPENDS vek_register vek_applicant vek_biodata vek_board vek_inspection vek_intake
    vek_tempreg vek_transfer)
