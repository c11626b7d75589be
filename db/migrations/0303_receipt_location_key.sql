-- On PostgreSQL a cashier's receipt names a recorded location: the key holds for every receipt
-- written from now on, by the tool or by hand. Receipts stored before at a location that is not
-- recorded are kept as they are; "vekreg-admin upgrade" names each of them and how to record its
-- location, and checks the key over the stored receipts once none is left.

--@postgresql
ALTER TABLE acCashierReceipts ADD CONSTRAINT fk_accashierreceipts_location
    FOREIGN KEY (cpLocCode) REFERENCES acLocations (cpLocCode) NOT VALID;
