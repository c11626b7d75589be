vek_add_test(tst_criteriagroups LABEL criteria SOURCES criteria/tst_criteriagroups.cpp criteria/CriteriaFixture.h
    DEPENDS vek_criteria)
vek_add_test(tst_conditions LABEL criteria SOURCES criteria/tst_conditions.cpp criteria/CriteriaFixture.h
    DEPENDS vek_criteria)
vek_add_test(tst_criteriaweights LABEL criteria SOURCES criteria/tst_criteriaweights.cpp criteria/CriteriaFixture.h
    DEPENDS vek_criteria vek_reports)
vek_add_test(tst_criteriaroad LABEL criteria SOURCES criteria/tst_criteriaroad.cpp criteria/CriteriaFixture.h
    DEPENDS vek_criteria vek_reports)
