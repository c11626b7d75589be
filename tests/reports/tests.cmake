vek_add_test(tst_selectionformula LABEL reports SOURCES reports/tst_selectionformula.cpp DEPENDS vek_report)
vek_add_test(tst_reportengine LABEL reports SOURCES reports/tst_reportengine.cpp DEPENDS vek_reports)
vek_add_test(tst_reportdialogs LABEL reports SOURCES reports/tst_reportdialogs.cpp DEPENDS vek_reports)
vek_add_test(tst_masterreports LABEL reports SOURCES reports/tst_masterreports.cpp DEPENDS vek_reports)
# The master reports read the templates the program ships, copied beside the test programs.
add_dependencies(tst_masterreports vek_runtime_files)
vek_add_test(tst_reportfiles LABEL reports SOURCES reports/tst_reportfiles.cpp DEPENDS vek_report)
