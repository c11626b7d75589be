#pragma once

#include "GridMaster.h"

namespace vek {

// The code-table windows of the reference data. Each is the editing pattern of frmGridMaster on
// one table, with its own columns, texts and checks (its config()).

// Contractor classes: the class text and an active flag.
class frmCntrctClass : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCntrctClass(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdCntrctClass;
};

// Kinds of document named by the file movement register.
class frmDocumentMaster : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmDocumentMaster(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdDocument;
};

// Application types: the text and an active flag.
class frmAppLType : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmAppLType(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdApplType;
};

// Texts of the application status codes.
class frmRegStatus : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmRegStatus(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdRegStatus;
};

// Texts of the contractor status codes.
class frmCntctStatus : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCntctStatus(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdCtrStatus;
};

// Contractor categories: a description, the maximum number of classes and an active flag.
class frmCntrctCategory : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCntrctCategory(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdContractorCat;
};

// Countries with their currency; every new country starts with the exchange rate 1.
class frmCountryMaster : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmCountryMaster(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdCountry;
};

// Professional qualifications, listed by name.
class frmQualificationMaster : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmQualificationMaster(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdTechQlfMaster;
};

// Company registration statuses; the window lists the active ones.
class frmMRegStatus : public frmGridMaster
{
    Q_OBJECT
public:
    explicit frmMRegStatus(QWidget* parent = nullptr);
    static const GridMasterConfig& settings();
    DataGrid* const dgdCompRegStatus;
};

} // namespace vek
