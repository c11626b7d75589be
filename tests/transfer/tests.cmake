vek_add_test(tst_copydetailcategory LABEL transfer SOURCES transfer/tst_copydetailcategory.cpp
    transfer/TransferFixture.h DEPENDS vek_transfer)
vek_add_test(tst_transferwindow LABEL transfer SOURCES transfer/tst_transferwindow.cpp transfer/TransferFixture.h
    DEPENDS vek_transfer vek_biodata)
