vek_add_test(tst_receiptstore LABEL intake SOURCES intake/tst_receiptstore.cpp intake/IntakeFixture.h DEPENDS vek_intake)
vek_add_test(tst_receiptform LABEL intake SOURCES intake/tst_receiptform.cpp intake/IntakeFixture.h DEPENDS vek_intake)
vek_add_test(tst_checklistdefinitions LABEL intake SOURCES intake/tst_checklistdefinitions.cpp
    intake/ChecklistFixture.h DEPENDS vek_intake)
vek_add_test(tst_checklistentry LABEL intake SOURCES intake/tst_checklistentry.cpp intake/ChecklistFixture.h
    DEPENDS vek_intake)
vek_add_test(tst_checklistroad LABEL intake SOURCES intake/tst_checklistroad.cpp intake/ChecklistFixture.h
    DEPENDS vek_intake)
