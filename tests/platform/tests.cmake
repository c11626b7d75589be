vek_add_test(tst_database LABEL platform SOURCES platform/tst_database.cpp)
vek_add_test(tst_recordset LABEL platform SOURCES platform/tst_recordset.cpp)
vek_add_test(tst_formkit LABEL platform SOURCES platform/tst_formkit.cpp)
