vek_add_test(tst_database LABEL platform SOURCES platform/tst_database.cpp)
vek_add_test(tst_recordset LABEL platform SOURCES platform/tst_recordset.cpp)
vek_add_test(tst_formkit LABEL platform SOURCES platform/tst_formkit.cpp)
# Keys under load and under server restarts on PostgreSQL, run by hand (not a test).
add_executable(bench_keys platform/bench_keys.cpp)
target_link_libraries(bench_keys PRIVATE vek)
vek_warnings(bench_keys)
vek_add_test(tst_gridmodel LABEL platform SOURCES platform/tst_gridmodel.cpp)
vek_add_test(tst_detailgrid LABEL platform SOURCES platform/tst_detailgrid.cpp)
