vek_add_test(tst_appdetailtables LABEL applicant SOURCES applicant/tst_appdetailtables.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
