-- The sample database's rows, put into a database made from schema/spool.sql:
--   sqlite3 drevikline.db < schema/spool.sql && sqlite3 drevikline.db < demo.sql
-- The rows of SPL_DOCS are those the web application added when the
-- documents were first reported; the scanner only updates them. Their
-- columns hold what an earlier pass wrote, so an update shows.

-- Documents already known, by their long file names.
INSERT INTO SPL_DOCS (sFichier, Site, DateDocument, TypeDocument, nDocument, TypeDMS, sClient, sAtelier, HT, TTC, KMS, vCheckImmat) VALUES
  ('FA24000742.spl', '..', '2024-03-15', 'FACTURE', '742', '1', 'DUPONT J', 'MECANIQUE', 1.00, 1.20, 45000, 0),
  ('AV24000118.spl', '..', '2024-03-22', 'AVOIR', '118', '1', 'DURAND M', NULL, NULL, NULL, NULL, NULL),
  ('AN24000031.spl', '..', '2024-03-25', 'ANNULATION', '31', '1', 'LEBLANC', NULL, NULL, NULL, NULL, NULL),
  ('PF24000057.spl', '..', '2024-03-20', 'PROFORMA', '57', '1', 'MOREL', NULL, NULL, NULL, NULL, NULL),
  ('DU24000743.spl', '..', '2024-03-18', 'DUPLICATA / FACTURE', '743', '1', 'PETIT', NULL, NULL, NULL, NULL, NULL),
  ('FA24000801.spl', '..', '2024-03-28', 'FACTURE', '801', '1', 'LEFEBVRE', NULL, NULL, NULL, NULL, NULL),
  ('OR240517.spl', 'TORVANE-OR', '2024-05-01', 'DEVIS', 'OR240517', '2', 'BERNARD', '', NULL, NULL, NULL, NULL),
  ('VO240233.spl', 'TORVANE-OR', NULL, NULL, NULL, '2', NULL, '', NULL, NULL, NULL, NULL),
-- A document of last year that no spool file names any more.
  ('FA23009999.spl', '..', '2023-12-29', 'FACTURE', '9999', '1', 'ANCIEN CLIENT', 'MECANIQUE', 80.00, 96.00, NULL, 1);

-- Short names: stored by name pattern, document date, site and workshop.
INSERT INTO SPL_DOCS (sFichier, Site, DateDocument, TypeDocument, nDocument, TypeDMS, sClient, sAtelier) VALUES
  -- NORD-2/0412.spl printed again: a duplicate print.
  ('0412.spl', 'NORD', '2024-04-02', 'FACTURE', '412', '1', 'M. HENRY LOUIS', 'MECANIQUE'),
  -- Matches the pattern of NORD-2/0413.spl, but another date.
  ('04131.spl', 'NORD', '2024-04-10', 'FACTURE', '4131', '1', 'M. CARON', 'MECANIQUE'),
  -- The same number at the other site: PrintLogs/SUD-1/0415.spl is new.
  ('0415.spl', 'NORD', '2024-04-05', 'FACTURE', '415', '1', 'M. LEROUX', 'MECANIQUE'),
  -- Layout 2 stores an empty workshop; a missing one is not the same.
  ('0416.spl', 'TORVANE-OR', '2024-06-20', 'FACTURE', '241190', '2', 'MME ROUSSEL ANNE', NULL);

-- Loyalty vehicles. A Dbl column neither NULL nor empty: shared by several records.
INSERT INTO tVehiclesVantel (idtVO, idClient, Immatriculation, Chassis, DblImmat, DblChassis) VALUES
  (82, 417, 'AB123CD', 'VF15R4B0H51234567', NULL, ''),
  (90, 418, 'CD456EF', 'VF3XXXXXXXX000001', '', ''),
  (91, 430, 'ZZ999ZZ', 'VF7YYYYYYYY000002', '', ''),
  (95, 419, 'EF789GH', 'VF1ANNUL000000031', 'X', ''),
  (96, 450, 'EF789GH', 'VF1OTHER000000099', 'X', ''),
  (97, 424, 'GH012IJ', 'VF1DUPLI000000743', '', 'X'),
  (98, 421, 'IJ345KM', 'VF1MULTI000000801', '', NULL),
  (99, 422, 'kl678mn', 'VF3L2TEST00000517', '', '');

-- Loyalty clients.
INSERT INTO tClients (idClient, CliNom, CliPrenom, CliCP, CliVille, CliTelDom, CliMobile, CliEmail, DblTelDom, DblMobile, DblEmail) VALUES
  (417, 'DUPONT', 'JEAN', '59000', 'LILLE', '03 20 11 22 33', '06 12 34 56 78', 'jean.dupont@orange.fr', '', '', ''),
  (418, 'DURAND', 'MARIE', '59100', 'ROUBAIX-EST', NULL, '06 98 76 54 32', 'marie.durand@gmail.fr', '', 'X', ''),
  (419, 'LEBLANC', 'MARC', '59300', 'VALENCIENNES', '03 27 00 11 22', NULL, NULL, '', '', ''),
  (420, 'MOREL', 'CLAIRE', '59650', 'VILLENEUVE D''ASCQ', '03 20 55 66 77', '06 55 44 33 22', 'Claire.Morel@Free.fr', '', '', ''),
  (421, 'LEFEBVRE', 'CATHERINE', '62000', 'ARRAS', '03 21 00 11 22', '06.11.22.33.44', NULL, NULL, '', ''),
  (422, 'BERNARD', 'LUC', '62000', 'Arras', NULL, NULL, NULL, '', '', ''),
  (424, 'PETIT', 'ANDRE', '7500', 'TOURNAI', '00 32 69 22 33 44', NULL, NULL, '', '', ''),
  (430, 'VASSEUR', 'PIERRE', '59800', 'LILLE', '03 20 99 88 77', NULL, NULL, '', '', ''),
  (450, 'LEBLANC', 'SOPHIE', '59300', 'VALENCIENNES', NULL, NULL, NULL, '', '', '');
