vek_add_test(tst_appdetailtables LABEL applicant SOURCES applicant/tst_appdetailtables.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
vek_add_test(tst_applicantrules LABEL applicant SOURCES applicant/tst_applicantrules.cpp DEPENDS vek_applicant)
vek_add_test(tst_applicantstore LABEL applicant SOURCES applicant/tst_applicantstore.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
vek_add_test(tst_applicantwindow LABEL applicant SOURCES applicant/tst_applicantwindow.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
vek_add_test(tst_detailsections LABEL applicant SOURCES applicant/tst_detailsections.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
vek_add_test(tst_applicantfile LABEL applicant SOURCES applicant/tst_applicantfile.cpp
    applicant/ApplicantFixture.h DEPENDS vek_applicant)
vek_add_test(tst_applicationfinder LABEL applicant SOURCES applicant/tst_applicationfinder.cpp
    DEPENDS vek_applicant)
