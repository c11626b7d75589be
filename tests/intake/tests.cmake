vek_add_test(tst_receiptstore LABEL intake SOURCES intake/tst_receiptstore.cpp intake/IntakeFixture.h DEPENDS vek_intake)
vek_add_test(tst_receiptform LABEL intake SOURCES intake/tst_receiptform.cpp intake/IntakeFixture.h DEPENDS vek_intake)
# A benchmark of the adding save, run by hand (not a test).
add_executable(bench_intake intake/bench_intake.cpp)
target_link_libraries(bench_intake PRIVATE vek)
vek_warnings(bench_intake)
vek_add_test(tst_checklistdefinitions LABEL intake SOURCES intake/tst_checklistdefinitions.cpp
    intake/ChecklistFixture.h DEPENDS vek_intake)
vek_add_test(tst_checklistentry LABEL intake SOURCES intake/tst_checklistentry.cpp intake/ChecklistFixture.h
    DEPENDS vek_intake)
vek_add_test(tst_checklistroad LABEL intake SOURCES intake/tst_checklistroad.cpp intake/ChecklistFixture.h
    DEPENDS vek_intake)
# A benchmark of the checklist entry's reads, run by hand (not a test).
add_executable(bench_checklists intake/bench_checklists.cpp)
target_link_libraries(bench_checklists PRIVATE vek)
vek_warnings(bench_checklists)
