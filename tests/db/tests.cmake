vek_add_test(tst_schema LABEL db SOURCES db/tst_schema.cpp)
