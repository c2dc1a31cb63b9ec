-- tallow11 1.0 to 1.1: the SQL objects are unchanged; the functions of version 1.1 are
-- those of 1.0, served by the module installed with it.
\echo Use "ALTER EXTENSION tallow11 UPDATE" to load this file. \quit
