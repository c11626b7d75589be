vek_add_test(tst_gridmaster LABEL masters SOURCES masters/tst_gridmaster.cpp masters/MasterDriver.h DEPENDS vek_masters)
vek_add_test(tst_ownrules LABEL masters SOURCES masters/tst_ownrules.cpp masters/MasterDriver.h DEPENDS vek_masters)
vek_add_test(tst_groupedmasters LABEL masters SOURCES masters/tst_groupedmasters.cpp masters/MasterDriver.h DEPENDS vek_masters)
