vek_add_test(tst_receiptstore LABEL intake SOURCES intake/tst_receiptstore.cpp intake/IntakeFixture.h DEPENDS vek_intake)
