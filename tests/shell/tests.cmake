vek_add_test(tst_commod LABEL shell SOURCES shell/tst_commod.cpp)
