-- The access-control component's own tables: the offices users work at, the users with their
-- password hashes, the modules each user may use, and the cashier's receipt numbers.
-- security_users is also read by the registration system: name (the sign-in id) and cEmp_Code
-- (the user's employee code, compared with Employee.Emp_Code).
-- Passwords are never stored: vPasswordHash holds an Argon2id hash string (salt and cost inside).

CREATE TABLE acLocations (
    cpLocCode {{CITEXT}} NOT NULL PRIMARY KEY,
    vLocName {{CITEXT}},
    dLast_Update_date TIMESTAMP(0)
);

CREATE TABLE security_users (
    name {{CITEXT}} NOT NULL PRIMARY KEY,
    cEmp_Code BIGINT,
    cpLocCode {{CITEXT}} NOT NULL,
    vPasswordHash VARCHAR(255) NOT NULL,
    bActive SMALLINT NOT NULL DEFAULT 1,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (cpLocCode) REFERENCES acLocations (cpLocCode)
);
CREATE INDEX ix_security_users_cploccode ON security_users (cpLocCode);
CREATE INDEX ix_security_users_cemp_code ON security_users (cEmp_Code);

CREATE TABLE acModuleRights (
    name {{CITEXT}} NOT NULL,
    vModuleId {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (name, vModuleId),
    FOREIGN KEY (name) REFERENCES security_users (name)
);

CREATE TABLE acCashierReceipts (
    vReceiptNo {{CITEXT}} NOT NULL PRIMARY KEY,
    cpLocCode {{CITEXT}},
    nAmount NUMERIC(18,2),
    dReceiptDate DATE,
    vPaidBy {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0)
);
CREATE INDEX ix_accashierreceipts_cploccode ON acCashierReceipts (cpLocCode);
