vek_add_test(tst_accesscontrol LABEL access SOURCES access/tst_accesscontrol.cpp DEPENDS vek_access)
vek_add_test(tst_vekregadmin LABEL access SOURCES access/tst_vekregadmin.cpp DEPENDS vek_access)
vek_add_test(tst_serverroles LABEL access SOURCES access/tst_serverroles.cpp DEPENDS vek_access)
vek_add_test(tst_tlsoffice LABEL access SOURCES access/tst_tlsoffice.cpp DEPENDS vek_access)
