#!/usr/bin/env python3
"""Writes the sample spool folder under spool/ and the parameter document
MotrelParams.xml, beside this script.

Every file is made here line by line, so the bytes are exact and can be
reviewed: CR LF line ends, Windows-1252 text (the number sign is "N" and the
byte 0xF8), form feeds at the start of a new page. Run it again after a
change and commit the script and what it wrote together.

    python3 tests/data/corpus/make_corpus.py

What each file is, as the office would meet it:

  spool/FA24000742.spl     layout 1 invoice, known; phones after EUROS on the
                           title line, workshop MECANIQUE, two loyalty items
  spool/AV24000118.spl     layout 1 credit note, known; issued on behalf of
                           another party, amounts printed negative, e-mail on
                           the line that begins with 17 blanks
  spool/AN24000031.spl     layout 1 cancellation of invoice 739, known;
                           customer is a company (excluded word SARL),
                           positive amounts turned negative
  spool/PF24000057.spl     layout 1 pro-forma, known; vehicle not in the
                           loyalty tables, contacts found over all clients
  spool/DU24000743.spl     layout 1 duplicate invoice, known; dealer's own
                           e-mail dropped, Belgian postcode, category not
                           listed
  spool/FA24000801.spl     layout 1 invoice over two pages, known; the
                           vehicle and totals come from the last page
  spool/FA24000900.spl     layout 1 invoice, new (long name, no row)
  spool/SANS_ENTETE.spl    a printer banner: no header end
  spool/TRONQUE_CLIENT.spl the spooler was still writing: the text stops
                           inside the customer block
  spool/TRONQUE_VILLE.spl  stops right after the town line
  spool/TRONQUE_VEHICULE.spl  layout 1, stops on the vehicle heading line
  spool/NORD-2/0412.spl    short name, a duplicate print of a stored one
  spool/NORD-2/0413.spl    short name, new (a stored name matches the
                           pattern but not the date)
  spool/NORD-2/0414.spl    short name, a work order without a number sign
  spool/PrintLogs/SUD-1/0415.spl  short name, new (a stored row has another
                           site)
  spool/PrintLogs/SUD-1/0416.spl  short name, layout 2, new (the stored row
                           has no workshop at all)
  spool/TORVANE-OR/OR240517.spl   layout 2 invoice, known; VAT line,
                           vehicle line three lines below the heading
  spool/TORVANE-OR/VO240233.spl   layout 2 credit note for a vehicle
                           buy-back, known; adviser line six lines below
  spool/.old/FA24000742.spl       an older print in a dot folder: never read
"""

import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "spool")

CRLF = "\r\n"
NS = "N\u00f8"  # the printed number sign: N and the byte 0xF8 in Windows-1252
FF = "\x0c"


def at(*parts):
    """One printed line from (column, text) pairs, columns 1-based."""
    out = ""
    for col, text in parts:
        assert len(out) <= col - 1, (out, col, text)
        out += " " * (col - 1 - len(out)) + text
    return out.rstrip(" ")


def right(text):
    """A line with text in the customer column only (41 on)."""
    return at((41, text))


def amount(text, end):
    """A right-aligned amount whose last character stands in column end."""
    return (end - len(text) + 1, text)


def page_line_numbers(lines):
    """The page-line number of each line, counted as the loyalty search
    counts them: from 1, back to 0 after a line that holds a form feed."""
    numbers, n = [], 0
    for line in lines:
        n += 1
        numbers.append(n)
        if FF in line:
            n = 0
    return numbers


def check_pairs(lines, found, not_found):
    """Asserts where the loyalty pairs stand, so the layout keeps its point."""
    numbers = page_line_numbers(lines)
    for text in found:
        hits = [numbers[i] for i, l in enumerate(lines) if text in l]
        assert hits and max(hits) >= 31, (text, hits)
    for text in not_found:
        hits = [numbers[i] for i, l in enumerate(lines) if text in l]
        assert hits and max(hits) < 31, (text, hits)


def write(rel, lines, last_line_end=True, tail=""):
    text = CRLF.join(lines) + (CRLF if last_line_end else "") + tail
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("cp1252"))


# --------------------------------------------------------------------------
# Layout 1: the dealer system's own print.

L1_HEADER = [
    "GARAGE DREVIK AUTOMOBILES                              AGENT AGREE",
    "ZA DU MOULIN - RUE DES ARTISANS - 59810 LESQUIN",
    # SIRET and TVA without the maker's system name: still layout 1.
    "TEL 03 20 87 45 00   SIRET 412 345 678 00021   TVA FR45412345678",
]

VEHICLE_HEADING = at((1, "TYPE"), (20, "CHASSIS"), (40, "MEC"), (52, "MOTEUR"),
                     (66, "IMMATRICULATION"), (89, "KMS"))
ITEMS_HEADING = at((1, "DESIGNATION"), (48, "QTE"), (57, "P.U. HT"), (80, "MONTANT HT"))
RULE = "-" * 90


def vehicle_line(make_type, chassis, mec, engine, registration, kms):
    """Columns: type 1-19 (the make its first word), chassis 20-38 (column
    19 is left blank, it belongs to both), MEC 40-51, engine 52-65,
    registration group 66-88, mileage 89-98."""
    assert len(make_type) <= 18 and len(chassis) <= 19
    assert len(registration) <= 23 and len(kms) <= 10
    return at((1, make_type), (20, chassis), (40, mec), (52, engine),
              (66, registration), (89, kms))


def model_line(model):
    return at((8, model))


def item(text, qty="", unit="", total=""):
    """A line of the body; its amount ends in column 90 (read from 80)."""
    parts = [(1, text)]
    if qty:
        parts.append(amount(qty, 51))
    if unit:
        parts.append(amount(unit, 63))
    if total:
        parts.append(amount(total, 90))
    return at(*parts)


def total(label, value):
    return at((1, label), amount(value, 90))


def l1_top(block, title, order, client, police, adviser, extra=None,
           page="PAGE : 1"):
    """Header, customer block, title and the labelled lines of page 1.

    block: the right-column texts from the header-end line on (the first
    one stands on the header-end line itself; "" leaves it blank).
    """
    lines = list(L1_HEADER)
    first = block[0]
    # The header end: CR LF and at least 30 blanks.
    lines.append(right(first) if first else " " * 30)
    lines += [right(t) if t else "" for t in block[1:]]
    lines.append(title)
    lines.append("")
    lines.append(order)
    lines.append(client)
    lines.append(police)
    lines.append(adviser)
    lines.append(extra if extra is not None else "")
    lines.append(at((1, VEHICLE_HEADING), (100, page)))
    return lines


def footer():
    return [
        "",
        "REGLEMENT A RECEPTION - DATE D'ECHEANCE : VOIR CONDITIONS",
        "MERCI DE VOTRE CONFIANCE",
    ]


def padding(lines, upto):
    """Blank lines until the next line would be line number upto."""
    while len(lines) < upto - 1:
        lines.append("")


def fa24000742():
    lines = l1_top(
        ["M. DUPONT JEAN", "12 RUE DES LILAS", "RESIDENCE LES TILLEULS", "",
         "59000 LILLE"],
        at((1, "FACTURE " + NS + " 742/1 du 15/03/24"),
           (60, "EUROS  03 20 11 22 33 / 06 12 34 56 78")),
        at((1, "NUMERO D'ORDRE : 0012345 APV/MECANIQUE"), (57, "JEAN.DUPONT@ORANGE.FR")),
        at((1, "NUMERO CLIENT  : 004521 " + NS + " TVA CLIENT : FR12345678901")),
        "NUMERO POLICE  :",
        "CONSEILLER SAV : MARTIN P.",
    )
    lines += [
        vehicle_line("RENAULT CLIO IV", "VF15R4B0H51234567", "14/02/2019", "K9K608",
                     "AB-123-CD 12/03/24", "45230"),
        model_line("CLIO IV 1.5 DCI 90 ENERGY"),
        "",
        ITEMS_HEADING,
        RULE,
        "MAIN D'OEUVRE",
        item("  FORFAIT REVISION CONSTRUCTEUR", "1,00", "120,00", "120,00"),
        item("  REMPLACEMENT AMORTISSEURS", "0,80", "75,00", "60,00"),
        "",
        "PIECES",
        item("  7700274038 FILTRE A AIR", "1,00", "18,90", "18,90"),
        item("  8200768913 FILTRE A GAZOLE", "1,00", "32,60", "32,60"),
    ]
    padding(lines, 31)
    lines += [
        item("  8671019 AMORTISSEUR AV GAUCHE", "1,00", "64,00", "64,00"),
        item("  8671020 AMORTISSEUR AV DROIT", "1,00", "64,00", "64,00"),
        item("  7711943 VIDANGE : HUILE MOTEUR 5W30", "4,50", "9,00", "40,50"),
        item("  PNEU MICHELIN PRIMACY 4 195/55 R16", "1,00", "25,50", "25,50"),
        "",
        item("  REMISE FIDELITE", "", "", "-20,00"),
        "",
        total("TOTAL DES PRESTATIONS", "180,00"),
        total("TOTAL DES PIECES", "245,50"),
        total("TOTAL H.T.", "405,50"),
        total("T.V.A. 20,00 %", "81,10"),
        total("TOTAL T.T.C.", "486,60"),
    ]
    lines += footer()
    check_pairs(lines, ["AMORTISSEUR AV", "VIDANGE : HUILE", "PNEU MICHELIN"], [])
    return lines


def av24000118():
    lines = l1_top(
        ["", "AVOIR ETABLI POUR LE COMPTE DE", "MME DURAND M.", "8 PLACE DE LA LIBERTE",
         "", "59100 ROUBAIX"],
        "AVOIR " + NS + " 118 du 22/03/24",
        "NUMERO D'ORDRE : 0012118 APV",
        at((1, "NUMERO CLIENT  : 004788"), (57, "06 98 76 54 32")),
        "NUMERO POLICE  :",
        "CONSEILLER SAV : MARTIN P.",
        # The e-mail's second place: a line that begins with 17 blanks.
        at((18, "CLIENT JOIGNABLE PAR"), (40, "COURRIEL :"), (58, "MARIE.DURAND@GMAIL.COM")),
    )
    lines += [
        vehicle_line("PEUGEOT 308 SW", "VF7YYYYYYYY000002", "03/07/2016", "DV6FD",
                     "CD-456-EF M10RENVP012", "98120"),
        model_line("308 SW 1.6 BLUEHDI 120"),
        "",
        ITEMS_HEADING,
        RULE,
        "RETOUR DE PIECES",
    ]
    padding(lines, 32)
    lines += [
        item("  5206TJ AMORTISSEUR AV DROIT - RETOUR", "-1,00", "142,00", "-142,00"),
        "",
        total("TOTAL DES PIECES", "-142,00"),
        total("TOTAL H.T.", "-142,00"),
        total("T.V.A. 20,00 %", "-28,40"),
        total("TOTAL T.T.C.", "-170,40"),
    ]
    lines += footer()
    check_pairs(lines, ["AMORTISSEUR AV"], [])
    return lines


def an24000031():
    lines = l1_top(
        ["TRANSPORTS LEBLANC SARL", "", "ZI DE PROUVY", "BP 120", "59300 VALENCIENNES"],
        at((1, "ANNULATION " + NS + " 31/FACTURE " + NS + " 739 du 25/03/24"), (86, "EUROS")),
        at((1, "NUMERO D'ORDRE : 0012031"), (57, "CONTACT@LEBLANC")),
        at((1, "NUMERO CLIENT  : 003310"), (57, "03 27 00 11 22/03 27 00 11 22")),
        "NUMERO POLICE  :",
        "CONSEILLER SAV : LEROY T.",
    )
    lines += [
        vehicle_line("RENAULT MASTER", "VF1ANNUL000000031", "22/09/2020", "M9R",
                     "EF-789-GH 04/03/24", "12 450"),
        model_line("MASTER FOURGON L2H2 2.3 DCI"),
        "",
        ITEMS_HEADING,
        RULE,
        "MAIN D'OEUVRE",
        item("  VIDANGE ET CONTROLE DES NIVEAUX", "1,00", "60,00", "60,00"),
        "",
        "PIECES",
    ]
    padding(lines, 33)
    lines += [
        item("  7711 VIDANGE : HUILE MOTEUR 5W40", "7,00", "6,20", "43,40"),
        item("  1520 FILTRE A HUILE", "1,00", "9,00", "9,00"),
        item("  REMISE", "", "", "-5,00"),
        "",
        total("TOTAL DES PRESTATIONS", "60,00"),
        total("TOTAL DES PIECES", "52,40"),
        total("TOTAL H.T.", "107,40"),
        total("T.V.A. 20,00 %", "21,48"),
        total("TOTAL T.T.C.", "128,88"),
    ]
    lines += footer()
    check_pairs(lines, ["VIDANGE : HUILE"], [])
    return lines


def pf24000057():
    lines = l1_top(
        ["", "MME MOREL CLAIRE", "3 IMPASSE DU CHATEAU", "", "", "59650 VILLENEUVE D'ASCQ"],
        "PRO FORMA " + NS + " 57 du 20/03/24",
        at((1, "NUMERO D'ORDRE : 0012399 APV/CARROSSERIE"), (57, "claire.morel@free.fr")),
        at((1, "NUMERO CLIENT  : 005120"), (57, "03 20 55 66 77 / 06 00 00 00 01")),
        "NUMERO POLICE  :",
        "VENDEUR        : DURAND ALAIN",
    )
    lines += [
        vehicle_line("DACIA SANDERO", "VF1PROFORMA000057", "", "H5H470", "MN-901-OP", "8740"),
        model_line("SANDERO STEPWAY TCE 90"),
        "",
        ITEMS_HEADING,
        RULE,
        item("  AMORTISSEUR AV GAUCHE (DEVIS)", "1,00", "58,00", "58,00"),
        "",
    ]
    padding(lines, 34)
    lines += [
        item("  REMISE EN ETAT AILE AVANT DROITE", "3,00", "70,00", "210,00"),
        item("  PNEU MICHELIN PRIMACY 4 205/55 R16", "2,00", "112,00", "224,00"),
        item("  PREPARATION CONTROLE TECHNIQUE", "1,00", "107,90", "107,90"),
        "",
        total("TOTAL DES PRESTATIONS", "210,00"),
        total("TOTAL DES PIECES", "389,90"),
        total("TOTAL H.T.", "599,90"),
        total("T.V.A. 20,00 %", "119,98"),
        total("TOTAL T.T.C.", "719,88"),
    ]
    lines += footer()
    check_pairs(lines, ["PNEU MICHELIN", "CONTROLE TECHNIQUE"], ["AMORTISSEUR AV"])
    return lines


def du24000743():
    lines = l1_top(
        ["M. PETIT ANDRE", "45 RUE NATIONALE", "", "", "B-7500 TOURNAI"],
        "DUPLICATA / FACTURE " + NS + " 743 du 18/03/24",
        at((1, "NUMERO D'ORDRE : 0012743 GAR/MECANIQUE"), (57, "ATELIER@DREVIK-AUTO.FR")),
        at((1, "NUMERO CLIENT  : 006001"), (57, "00 32 69 22 33 44")),
        "NUMERO POLICE  : GAR0743",
        "VENDEUR : COLIN R.",
    )
    lines += [
        vehicle_line("RENAULT KANGOO", "VF1DUPLI000000743", "01/06/2018", "K9K",
                     "GH-012-IJ 11/03/24", "61200"),
        model_line("KANGOO EXPRESS 1.5 DCI 75"),
        "",
        ITEMS_HEADING,
        RULE,
    ]
    padding(lines, 31)
    lines += [
        item("  VIDANGE : HUILE MOTEUR 5W30", "5,00", "8,00", "40,00"),
        item("  MAIN D'OEUVRE GARANTIE", "1,00", "120,00", "120,00"),
        item("  KIT EMBRAYAGE", "1,00", "91,00", "91,00"),
        "",
        total("TOTAL DES PRESTATIONS", "120,00"),
        total("TOTAL DES PIECES", "131,00"),
        total("TOTAL H.T.", "250,00"),
        total("T.V.A. 20,00 %", "50,00"),
        total("TOTAL T.T.C.", "300,00"),
    ]
    lines += footer()
    check_pairs(lines, ["VIDANGE : HUILE"], [])
    return lines


def fa24000801():
    vehicle = vehicle_line("RENAULT SCENIC", "VF1MULTI000000801", "19/11/2021", "DV5RC",
                           "IJ-345-KL 26/03/24", "023500")
    model = model_line("SCENIC IV 1.7 BLUE DCI 120")
    lines = l1_top(
        ["MME LEFEBVRE CATHERINE", "27 RUE DE PARIS", "APPARTEMENT 12", "ESCALIER C",
         "62000 ARRAS"],
        "FACTURE " + NS + " 801/2 du 28/03/24",
        "NUMERO D'ORDRE : 0012801 APV/MECANIQUE",
        at((1, "NUMERO CLIENT  : 007801"), (57, "06 11 22 33 44 / 03 21 00 11 22")),
        "NUMERO POLICE  :",
        "CONSEILLER SAV : LEROY T.",
        page="PAGE : 1",
    )
    lines += [vehicle, model, "", ITEMS_HEADING, RULE, "MAIN D'OEUVRE",
              item("  REVISION 60 000 KM", "1,00", "150,00", "150,00"),
              item("  REMPLACEMENT COURROIE", "1,00", "100,00", "100,00"),
              "", "PIECES"]
    padding(lines, 36)
    lines += [
        item("  VIDANGE : HUILE MOTEUR 0W20", "5,00", "11,96", "59,80"),
        item("  KIT DISTRIBUTION", "1,00", "389,00", "389,00"),
    ]
    padding(lines, 58)
    lines += [total("A REPORTER", "698,80")]
    first_page = len(lines)

    # Page 2: the form feed opens its first line; header and vehicle again.
    lines += [FF + L1_HEADER[0], L1_HEADER[1], L1_HEADER[2],
              "SUITE FACTURE " + NS + " 801/2",
              "",
              at((1, VEHICLE_HEADING), (100, "PAGE : 2")),
              vehicle, model, "", ITEMS_HEADING, RULE,
              total("REPORT", "698,80"),
              item("  AMORTISSEUR AV DROIT (CONTROLE)", "", "", ""),
              item("  JOINT DE VIDANGE", "1,00", "2,00", "2,00")]
    padding(lines, first_page + 1 + 31)
    lines += [
        item("  PNEU MICHELIN CROSSCLIMATE 205/55 R17", "1,00", "135,00", "135,00"),
        item("  REMISE FIDELITE", "", "", "-30,00"),
        "",
        total("TOTAL DES PRESTATIONS", "250,00"),
        total("TOTAL DES PIECES", "585,80"),
        total("TOTAL H.T.", "805,80"),
        total("T.V.A. 20,00 %", "161,16"),
        total("TOTAL T.T.C.", "966,96"),
    ]
    lines += footer()
    check_pairs(lines, ["VIDANGE : HUILE", "PNEU MICHELIN"], ["AMORTISSEUR AV DROIT"])
    return lines


def l1_simple(block, number, date, order, client_no, phones=""):
    """A plain layout 1 invoice of one page, for the short-named files."""
    lines = l1_top(
        block,
        "FACTURE " + NS + " " + number + " du " + date,
        "NUMERO D'ORDRE : " + order,
        at((1, "NUMERO CLIENT  : " + client_no), (57, phones)),
        "NUMERO POLICE  :",
        "CONSEILLER SAV : MARTIN P.",
    )
    lines += [
        vehicle_line("RENAULT CAPTUR", "VF1SHORT00000" + number.zfill(4), "10/10/2020",
                     "H5H", "JK-" + number.zfill(3) + "-LM", "30100"),
        model_line("CAPTUR TCE 100"),
        "",
        ITEMS_HEADING,
        RULE,
        item("  FORFAIT VIDANGE", "1,00", "89,00", "89,00"),
        "",
        total("TOTAL DES PRESTATIONS", "89,00"),
        total("TOTAL H.T.", "89,00"),
        total("T.V.A. 20,00 %", "17,80"),
        total("TOTAL T.T.C.", "106,80"),
    ]
    lines += footer()
    return lines


# --------------------------------------------------------------------------
# Layout 2: the maker's dealer system, one site.

L2_HEADER = [
    "Kormelt Dealer System 7.2                         TORVANE AUTOMOBILES",
    "TORVANE AUTOMOBILES - SITE OR - AVENUE DE L'EUROPE - 62000 ARRAS",
    "SAS AU CAPITAL DE 150 000 EUR - Siret 523 456 789 00017 - " + NS + " Tva FR33523456789",
]


def l2_item(ref, text, qty="", unit="", total_=""):
    parts = [(1, ref), (14, text)]
    if qty:
        parts.append(amount(qty, 50))
    if unit:
        parts.append(amount(unit, 60))
    if total_:
        parts.append(amount(total_, 78))
    return at(*parts)


def l2_total(label, value, pieces="", labour=""):
    parts = []
    if pieces:
        parts.append((5, pieces))
    if labour:
        parts.append((16, labour))
    parts += [(50, label), amount(value, 78)]
    return at(*parts)


def l2_vehicle(make, model, registration, chassis, first_reg, kms, indent=2):
    """Columns counted after the leading blanks: make 1-10, model 11-21,
    registration 23-33, chassis 34-51, mileage 72-81."""
    body = at((1, make), (11, model), (23, registration), (34, chassis), (55, first_reg),
              (72, kms))
    return " " * indent + body


def or240517():
    lines = list(L2_HEADER)
    lines.append(right("M. BERNARD LUC"))  # the header-end line
    lines.append(at((1, "412345 78901 240517 1 12/05/2024"), (41, "14 RUE PASTEUR")))
    lines.append(right("LOTISSEMENT LES PRES"))
    lines.append("")
    lines.append(right("62000 ARRAS"))
    lines.append(right("FR33812345678"))  # the customer's VAT number
    lines.append(at((1, "*** FACTURE ***"), (41, "PAGE 1/1")))
    lines.append(at((1, "MARQUE"), (11, "MODELE"), (23, "IMMAT."), (34, "CHASSIS"),
                    (55, "1ERE MEC"), (72, "KILOMETRES")))
    lines += ["", ""]
    lines.append(l2_vehicle("PEUGEOT", "3008 HDI", "KL-678-MN", "VF3L2TEST00000517",
                            "14/02/2019", "38750"))
    lines.append("")
    lines.append(at((1, "REFERENCE"), (14, "DESIGNATION"), (47, "QTE"), (57, "P.U."),
                    (68, "MONTANT")))
    lines += [
        l2_item("1609426580", "FILTRE A HUILE", "1,00", "14,50", "14,50"),
        l2_item("1629870980", "HUILE MOTEUR 5W30", "4,50", "12,00", "54,00"),
        l2_item("", "MAIN D'OEUVRE VIDANGE", "0,80", "75,00", "60,00"),
        l2_item("4254C5", "PLAQUETTES AV", "1,00", "68,00", "68,00"),
        l2_item("", "MAIN D'OEUVRE FREINAGE", "1,60", "75,00", "120,00"),
        l2_item("1612345680", "DISQUES AV (PAIRE)", "1,00", "276,00", "276,00"),
        l2_item("", "REMISE", "", "", "-20,00"),
        "",
        l2_total("TOTAL H.T.", "572,50"),
        l2_total("T.V.A. 20 %", "114,50"),
        l2_total("NET A PAYER", "687,00", "412,50", "180,00"),
        "",
        "CONDITIONS GENERALES : VOIR AU VERSO - DATE LIMITE DE PAIEMENT 30 JOURS",
    ]
    return lines


def vo240233():
    lines = list(L2_HEADER)
    lines.append(right("AUTO LOCATION NORD SA"))  # the header-end line
    lines.append(at((1, "423456 7895 ACHAT VO 40233 1 05/06/2024"), (41, "RUE DU PORT FLUVIAL")))
    lines.append(right("ZONE PORTUAIRE"))
    lines.append(right("BP 45"))
    lines.append(right("59140 DUNKERQUE"))
    lines.append("")  # blank in both columns: passed over
    lines.append("** AVOIR **")
    lines.append("REPRISE VEHICULE D'OCCASION")
    lines += ["", "", "", "", ""]
    lines.append(at((1, "VENDEUR"), (35, "LAMBERT SOPHIE")))  # sixth line below
    lines.append("")
    lines.append(at((1, "DESIGNATION"), (68, "MONTANT")))
    lines.append("REPRISE PEUGEOT 208 1.2 PURETECH - AB-987-ZY")
    # A thousands blank: unreadable, so no amount line.
    lines.append(at((1, "VALEUR ARGUS INDICATIVE"), amount("9 200,00", 78)))
    lines.append(at((1, "PRIX DE REPRISE CONVENU"), amount("8500,00", 78)))
    padding(lines, 33)
    lines += [
        "CONTROLE TECHNIQUE DE MOINS DE 6 MOIS FOURNI",
        "",
        l2_total("TOTAL H.T.", "8500,00"),
        l2_total("T.V.A. SUR MARGE", "0,00"),
        l2_total("NET A PAYER", "8500,00"),
    ]
    check_pairs(lines, ["CONTROLE TECHNIQUE"], [])
    return lines


def l2_short():
    """PrintLogs/SUD-1/0416.spl: the type line right below the town line."""
    lines = list(L2_HEADER)
    lines.append(" " * 30)
    lines.append(right("MME ROUSSEL ANNE"))
    lines.append(at((1, "431200 79100 241190 1 20/06/2024"), (41, "2 RUE VICTOR HUGO")))
    lines.append("")
    lines.append("")
    lines.append(right("62400 BETHUNE"))
    lines.append("*** FACTURE ***")
    lines.append(at((1, "MARQUE"), (11, "MODELE"), (23, "IMMAT."), (34, "CHASSIS")))
    lines += ["", ""]
    lines.append(l2_vehicle("CITROEN", "C3 PURETEC", "NP-112-QR", "VF7SHORT000000416",
                            "02/02/2022", "15200"))
    lines.append("")
    lines += [
        l2_item("", "MAIN D'OEUVRE REVISION", "1,00", "95,00", "95,00"),
        l2_total("TOTAL H.T.", "95,00"),
        l2_total("T.V.A. 20 %", "19,00"),
        l2_total("NET A PAYER", "114,00", "", "95,00"),
    ]
    return lines


# --------------------------------------------------------------------------
# The parameter document, as the web application serves it (ISO-8859-1).

PARAMETERS = """<?xml version="1.0" encoding="ISO-8859-1"?>
<document>
  <!-- Addresses of the dealer's own services are never a customer's. -->
  <ListExcludeMailS>
    <ListExcludeMail><ExclMail>noreply@</ExclMail></ListExcludeMail>
    <ListExcludeMail><ExclMail>Atelier@</ExclMail></ListExcludeMail>
    <ListExcludeMail><ExclMail>atelier@drevik</ExclMail></ListExcludeMail>
  </ListExcludeMailS>
  <ListMotrelSearchS>
    <ListMotrelSearch id="1"><AbbrInfo>MEC</AbbrInfo><LibelleInfo>VIDANGE;HUILE</LibelleInfo></ListMotrelSearch>
    <ListMotrelSearch id="2"><AbbrInfo>AM</AbbrInfo><LibelleInfo>AMORTISSEUR;AV</LibelleInfo></ListMotrelSearch>
    <ListMotrelSearch id="3"><AbbrInfo>PNEU</AbbrInfo><LibelleInfo>PNEU;MICHELIN</LibelleInfo></ListMotrelSearch>
    <ListMotrelSearch id="4"><AbbrInfo>CT</AbbrInfo><LibelleInfo>CONTROLE;TECHNIQUE</LibelleInfo></ListMotrelSearch>
    <ListMotrelSearch id="5"><AbbrInfo>DIST</AbbrInfo><LibelleInfo>KIT DISTRIBUTION</LibelleInfo></ListMotrelSearch>
  </ListMotrelSearchS>
  <ListCategorieS>
    <ListCategorie><sCate>APV</sCate></ListCategorie>
    <ListCategorie><sCate>V\u00e9hicules</sCate></ListCategorie>
    <ListCategorie><sCate>Vehicules</sCate></ListCategorie>
  </ListCategorieS>
  <ListAtelierS>
    <ListAtelier><LibelleInfo>MECANIQUE</LibelleInfo><AbbrInfo>M</AbbrInfo></ListAtelier>
    <ListAtelier><LibelleInfo>CARROSSERIE</LibelleInfo><AbbrInfo>x</AbbrInfo></ListAtelier>
    <ListAtelier><LibelleInfo>n.a.</LibelleInfo><AbbrInfo>X</AbbrInfo></ListAtelier>
  </ListAtelierS>
  <ListExcludeSocS>
    <ListExcludeSoc><ExclSoc>SARL</ExclSoc></ListExcludeSoc>
    <ListExcludeSoc><ExclSoc>SA</ExclSoc></ListExcludeSoc>
    <ListExcludeSoc><ExclSoc>LOCATION</ExclSoc></ListExcludeSoc>
  </ListExcludeSocS>
</document>
"""


def main():
    if os.path.isdir(ROOT):
        shutil.rmtree(ROOT)

    write("FA24000742.spl", fa24000742())
    write("AV24000118.spl", av24000118())
    write("AN24000031.spl", an24000031())
    write("PF24000057.spl", pf24000057())
    write("DU24000743.spl", du24000743())
    # The spooler ends the last page with a form feed.
    write("FA24000801.spl", fa24000801(), tail=FF)
    write("FA24000900.spl", l1_simple(
        ["M. GIRARD PAUL", "5 RUE DU MARCHE", "", "", "59800 LILLE"],
        "900", "29/03/24", "0012900 APV/MECANIQUE", "008900"))

    # A job banner of the print server: a line end followed by 29 blanks only.
    write("SANS_ENTETE.spl", [
        "*** TRAVAIL D'IMPRESSION 4711 ***",
        " " * 29 + "FILE D'ATTENTE : ATELIER",
        "UTILISATEUR : COMPTA",
    ])

    # The text stops on a blank customer column: no name was found.
    write("TRONQUE_CLIENT.spl",
          list(L1_HEADER) + [" " * 30, ""] + [right("M. LAMBERT J")[:44]],
          last_line_end=False)

    # The text stops right after the town line.
    write("TRONQUE_VILLE.spl",
          list(L1_HEADER) + [right("M. FAURE LUCIEN"), right("7 ALLEE DES PINS"), "", "",
                             right("59800 LILLE")])

    # Layout 1 whose last piece is the vehicle heading line, unterminated.
    top = l1_top(
        ["M. NOEL REMI", "19 RUE DE LA PAIX", "", "", "59000 LILLE"],
        "FACTURE " + NS + " 950 du 30/03/24",
        "NUMERO D'ORDRE : 0012950 APV/MECANIQUE",
        "NUMERO CLIENT  : 009950",
        "NUMERO POLICE  :",
        "CONSEILLER SAV : MARTIN P.",
    )
    write("TRONQUE_VEHICULE.spl", top, last_line_end=False)

    # Short names under the sites' folders.
    write("NORD-2/0412.spl", l1_simple(
        ["M. HENRY LOUIS", "3 RUE DU FORT", "", "", "59000 LILLE"],
        "412", "02/04/24", "0012412 APV/MECANIQUE", "004412"))
    write("NORD-2/0413.spl", l1_simple(
        ["MME BLANC ODILE", "11 RUE DE LA GARE", "", "", "59130 LAMBERSART"],
        "413", "03/04/24", "0012413 APV/MECANIQUE", "004413"))
    work_order = l1_simple(
        ["M. ROGER ALAIN", "8 RUE HAUTE", "", "", "59000 LILLE"],
        "414", "04/04/24", "0012414 APV/MECANIQUE", "004414")
    work_order[len(L1_HEADER) + 5] = "ORDRE DE REPARATION 414 du 04/04/24"
    write("NORD-2/0414.spl", work_order)
    write("PrintLogs/SUD-1/0415.spl", l1_simple(
        ["M. MARCHAND YVES", "60 ROUTE DE DOUAI", "", "", "62300 LENS"],
        "415", "05/04/24", "0012415 APV/MECANIQUE", "004415"))
    write("PrintLogs/SUD-1/0416.spl", l2_short())

    write("TORVANE-OR/OR240517.spl", or240517())
    write("TORVANE-OR/VO240233.spl", vo240233())

    # Never read: the walk skips folders whose name begins with a dot.
    old = fa24000742()
    old[len(L1_HEADER)] = right("M. DUPONT J. (ANCIENNE ADRESSE)")
    write(".old/FA24000742.spl", old)

    with open(os.path.join(HERE, "MotrelParams.xml"), "wb") as f:
        f.write(PARAMETERS.replace("\n", CRLF).encode("iso-8859-1"))


if __name__ == "__main__":
    main()
