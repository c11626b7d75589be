vek_add_test(tst_evaluation LABEL inspection UNITY_GROUP evaluation SOURCES inspection/tst_evaluation.cpp inspection/EvaluationFixture.h
    DEPENDS vek_inspection)
vek_add_test(tst_boardpaper LABEL inspection UNITY_GROUP evaluation SOURCES inspection/tst_boardpaper.cpp inspection/EvaluationFixture.h
    DEPENDS vek_inspection)
vek_add_test(tst_inspectionrules LABEL inspection UNITY_GROUP evaluation SOURCES inspection/tst_inspectionrules.cpp
    DEPENDS vek_inspection)
vek_add_test(tst_inspectionstore LABEL inspection SOURCES inspection/tst_inspectionstore.cpp
    inspection/InspectionFixture.h DEPENDS vek_inspection)
vek_add_test(tst_inspectionwindow LABEL inspection SOURCES inspection/tst_inspectionwindow.cpp
    inspection/InspectionFixture.h inspection/InspectionWindowDriver.h DEPENDS vek_inspection vek_board)
vek_add_test(tst_inspectioninfront LABEL inspection SOURCES inspection/tst_inspectioninfront.cpp
    inspection/InspectionFixture.h inspection/InspectionWindowDriver.h DEPENDS vek_inspection vek_board)
