vek_add_test(tst_biodatastore LABEL biodata SOURCES biodata/tst_biodatastore.cpp biodata/BiodataFixture.h DEPENDS vek_biodata)
vek_add_test(tst_biodatawindows LABEL biodata SOURCES biodata/tst_biodatawindows.cpp biodata/BiodataFixture.h DEPENDS vek_biodata)
vek_add_test(tst_biodatagrids LABEL biodata SOURCES biodata/tst_biodatagrids.cpp biodata/BiodataFixture.h DEPENDS vek_biodata)
vek_add_test(tst_refusedvaluesshown LABEL biodata SOURCES biodata/tst_refusedvaluesshown.cpp biodata/BiodataFixture.h DEPENDS vek_biodata)
