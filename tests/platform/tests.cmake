vek_add_test(tst_database LABEL platform SOURCES platform/tst_database.cpp)
vek_add_test(tst_recordset LABEL platform SOURCES platform/tst_recordset.cpp)
