vek_add_test(tst_receiptstore LABEL intake SOURCES intake/tst_receiptstore.cpp intake/IntakeFixture.h DEPENDS vek_intake)
vek_add_test(tst_receiptform LABEL intake SOURCES intake/tst_receiptform.cpp intake/IntakeFixture.h DEPENDS vek_intake)
