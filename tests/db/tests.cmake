vek_add_test(tst_schema LABEL db SOURCES db/tst_schema.cpp)
vek_add_test(tst_generator LABEL db SOURCES db/tst_generator.cpp DEPENDS vek_generator vek_inspection)
