-- The tables the spool scanner reads and updates, as the dealer's database
-- holds them. The scanner itself never creates or alters a table: this file
-- makes the databases of the tests, the demo and the benchmark.
--
-- Texts are UTF-8, numbers floating point or whole, dates ISO-8601 text
-- (YYYY-MM-DD), a missing value NULL. Look-ups compare texts COLLATE NOCASE
-- in the statements, so the indexes below are declared the same way.

-- One row per spool file; rows are added by the web application only.
CREATE TABLE SPL_DOCS (
  sFichier         TEXT,     -- the spool file's name with its extension
  Site             TEXT,     -- dealer site
  DateDocument     DATE,
  TypeDocument     TEXT,
  nDocument        TEXT,
  TypeDoc          INTEGER,
  NumDoc           INTEGER,
  NumDocExt        INTEGER,
  sClient          TEXT,
  MLItems          TEXT,
  MLExcludeSoc     TEXT,
  TypeDMS          TEXT,     -- print layout, "1" or "2"
  nOrdre           TEXT,
  sCategorie       TEXT,
  sAtelier         TEXT,
  email            TEXT,
  nClient          TEXT,
  nPolice          TEXT,
  nTVA             TEXT,
  sConseiller      TEXT,
  sType            TEXT,
  sMarque          TEXT,
  sMoteur          TEXT,
  MEC              DATE,
  DateEntree       DATE,
  sModele          TEXT,
  sCNIT            TEXT,
  sMemo            TEXT,
  sImmatriculation TEXT,
  sChassis         TEXT,
  sCP              TEXT,
  sVille           TEXT,
  sAdresse1        TEXT,
  sAdresse2        TEXT,
  nTelephone1      TEXT,
  nTelephone2      TEXT,
  KMS              REAL,
  HT               REAL,
  TTC              REAL,
  MtPrestations    REAL,
  MtPieces         REAL,
  MtRemises        REAL,
  idClient         INTEGER,
  idVehVantel      INTEGER,
  vCheckImmat      INTEGER,
  vCheckChassis    INTEGER,
  vCheckIdentite   INTEGER,
  vCheckCPVille    INTEGER,
  vCheckTelDom     INTEGER,
  vCheckMobile     INTEGER,
  vCheckEmail      INTEGER
);
-- Serves both the look-up by name and the LIKE of short names.
CREATE INDEX SPL_DOCS_sFichier ON SPL_DOCS (sFichier COLLATE NOCASE);

-- One row per loyalty vehicle. A Dbl column that is neither NULL nor empty
-- marks the value as shared by several records.
CREATE TABLE tVehiclesVantel (
  idtVO           INTEGER,  -- the vehicle's key
  idClient        INTEGER,  -- the owning client's key
  Immatriculation TEXT,
  Chassis         TEXT,
  DblImmat        TEXT,
  DblChassis      TEXT
);
CREATE INDEX tVehiclesVantel_Immatriculation ON tVehiclesVantel (Immatriculation COLLATE NOCASE);
CREATE INDEX tVehiclesVantel_Chassis ON tVehiclesVantel (Chassis COLLATE NOCASE);

-- One row per loyalty client.
CREATE TABLE tClients (
  idClient  INTEGER,
  CliNom    TEXT,
  CliPrenom TEXT,
  CliCP     TEXT,
  CliVille  TEXT,
  CliTelDom TEXT,
  CliMobile TEXT,
  CliEmail  TEXT,
  DblTelDom TEXT,
  DblMobile TEXT,
  DblEmail  TEXT
);
CREATE INDEX tClients_idClient ON tClients (idClient);
CREATE INDEX tClients_CliTelDom ON tClients (CliTelDom COLLATE NOCASE);
CREATE INDEX tClients_CliMobile ON tClients (CliMobile COLLATE NOCASE);
CREATE INDEX tClients_CliEmail ON tClients (CliEmail COLLATE NOCASE);
