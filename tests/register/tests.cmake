vek_add_test(tst_renamereference LABEL register SOURCES register/tst_renamereference.cpp
    register/RegisterFixture.h DEPENDS vek_register)
vek_add_test(tst_changeinfowindow LABEL register SOURCES register/tst_changeinfowindow.cpp
    register/RegisterFixture.h DEPENDS vek_register)
