vek_add_test(tst_tempregstore LABEL tempreg SOURCES tempreg/tst_tempregstore.cpp tempreg/TempRegFixture.h
    DEPENDS vek_tempreg)
vek_add_test(tst_tempregwindow LABEL tempreg SOURCES tempreg/tst_tempregwindow.cpp tempreg/TempRegFixture.h
    tempreg/TempRegWindowDriver.h
    DEPENDS vek_tempreg)
vek_add_test(tst_tempregtabs LABEL tempreg SOURCES tempreg/tst_tempregtabs.cpp tempreg/TempRegWindowDriver.h
    tempreg/TempRegFixture.h DEPENDS vek_tempreg)
vek_add_test(tst_tempregequipexp LABEL tempreg SOURCES tempreg/tst_tempregequipexp.cpp
    tempreg/TempRegWindowDriver.h tempreg/TempRegFixture.h DEPENDS vek_tempreg)
vek_add_test(tst_tempregfile LABEL tempreg SOURCES tempreg/tst_tempregfile.cpp tempreg/TempRegWindowDriver.h
    tempreg/TempRegFixture.h DEPENDS vek_tempreg)
