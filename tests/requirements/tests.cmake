vek_add_test(tst_effdatepicker LABEL requirements SOURCES requirements/tst_effdatepicker.cpp DEPENDS vek_shell)
vek_add_test(tst_effdateversioning LABEL requirements SOURCES requirements/tst_effdateversioning.cpp
    requirements/RequirementsFixture.h DEPENDS vek_shell)
vek_add_test(tst_requirementstores LABEL requirements SOURCES requirements/tst_requirementstores.cpp
    requirements/RequirementsFixture.h DEPENDS vek_requirements)
vek_add_test(tst_requirementwindows LABEL requirements SOURCES requirements/tst_requirementwindows.cpp
    requirements/RequirementsFixture.h DEPENDS vek_requirements)
vek_add_test(tst_requirementsroad LABEL requirements SOURCES requirements/tst_requirementsroad.cpp
    requirements/RequirementsFixture.h DEPENDS vek_requirements vek_reports)
vek_add_test(tst_requirementsshown LABEL requirements SOURCES requirements/tst_requirementsshown.cpp
    requirements/RequirementsFixture.h support/BoxShot.h DEPENDS vek_requirements)
