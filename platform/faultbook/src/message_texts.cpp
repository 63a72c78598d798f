/*
 * Maps a numeric message code to its English and German text through one constant table and a
 * binary search over it. The table sits in the unnamed namespace, so other code reaches it only
 * through the lookup, which hands out a whole entry and leaves the choice of language and any
 * extra text to its caller. The order that the search depends on is checked while compiling,
 * against the same table. Nothing is written at run time, so the lookup needs no set-up, no
 * clean-up and no lock. A new message needs just an entry at its place in the ascending order of
 * codes.
 */
#include "message_texts.h"

#include <algorithm>
#include <iterator>

namespace faultbook {
namespace {
// Sorted by code. The caller's extra text (a path, a setup entry, a number)
// follows on a new line, so each text is a whole sentence that still reads
// well when shown without one. Several codes serve more than one site; their
// texts are worded to fit all of them.
constexpr MessageText kTexts[] = {
    // ERR_OUT_OF_MEMORY; also a block too large for the card memory.
    {5, "Not enough memory for this operation.",
     "Nicht genügend Speicher für diesen Vorgang."},
    // ERR_NO_FILE_EXTENSION; also a pattern file that cannot be opened again.
    {6, "The pattern file has no file extension or cannot be opened.",
     "Die Musterdatei hat keine Dateiendung oder kann nicht geöffnet werden."},
    {9, "The file was not found.",  // ERR_FILE_NOT_FOUND
     "Die Datei wurde nicht gefunden."},
    {22, "No pattern file is available for this command.",  // ERR_FILE_NOT_USABLE
     "Für diesen Befehl ist keine Musterdatei vorhanden."},
    // MSG_SAVE_CHANGES: asked with yes/no/cancel and with yes/no.
    {24, "The pattern parameters have been changed. Do you want to save the changes?",
     "Die Musterparameter wurden geändert. Möchten Sie die Änderungen speichern?"},
    {25, "The header of the pattern file could not be saved.",  // ERR_SAVE_HEADER_FAILED
     "Der Kopf der Musterdatei konnte nicht gespeichert werden."},
    {28, "The pattern file has invalid engraving parameters and cannot be output.",  // ERR_FILE_NOT_USABLE_2
     "Die Musterdatei hat ungültige Gravurparameter und kann nicht ausgegeben werden."},
    {51, "The folder does not exist.",  // ERR_PATH_NOT_FOUND
     "Der Ordner existiert nicht."},
    {52, "The list of chosen files is full (at most 25 files).",  // ERR_FILE_LIST_FULL
     "Die Liste der gewählten Dateien ist voll (höchstens 25 Dateien)."},
    {65, "The graph or depth file cannot be opened or created.",  // ERR_GRAPH_FILE
     "Die Gradations- oder Tiefendatei kann nicht geöffnet oder angelegt werden."},
    {68, "The target position is too far away (at most 300).",  // ERR_MOVE_TOO_FAR
     "Die Zielposition ist zu weit entfernt (höchstens 300)."},
    {71, "The repeat lies outside the range of circumferences this machine can take.",  // ERR_REPEAT_OUT_OF_RANGE
     "Der Rapport liegt außerhalb des Umfangsbereichs dieser Maschine."},
    {80, "Automatic power off: the laser has been switched off and the computer will be shut down.",  // MSG_LASER_SWITCHED_OFF
     "Automatisches Ausschalten: Der Laser wurde ausgeschaltet, der Rechner wird heruntergefahren."},
    {85, "The dropped file cannot be added to the job.",  // ERR_DROP_FILE
     "Die abgelegte Datei kann nicht in den Auftrag aufgenommen werden."},
    {87, "The file cannot be created: access is denied or the file is in use.",  // ERR_FILE_LOCKED
     "Die Datei kann nicht angelegt werden: Zugriff verweigert oder die Datei ist in Benutzung."},
    {1020, "The file cannot be opened or created.",  // ERR_FILE_OPEN
     "Die Datei kann nicht geöffnet oder angelegt werden."},
    {1021, "Reading the file failed.",  // ERR_FILE_READ
     "Das Lesen der Datei ist fehlgeschlagen."},
    {1022, "Writing the file failed.",  // ERR_FILE_WRITE
     "Das Schreiben der Datei ist fehlgeschlagen."},
    {1023, "A position in the file could not be reached.",  // ERR_FILE_SEEK
     "Eine Position in der Datei konnte nicht erreicht werden."},
    {1024, "Closing the file failed.",  // ERR_FILE_CLOSE
     "Das Schließen der Datei ist fehlgeschlagen."},
    {1028, "The separation header of the pattern file is not valid.",  // ERR_BAD_SEPARATION_HEADER
     "Der Separationskopf der Musterdatei ist ungültig."},
    // ERR_NO_DEVICE; also a driver call that this machine does not support.
    {1061, "No machine device is available for this function.",
     "Für diese Funktion ist kein Maschinengerät verfügbar."},
    {2001, "Internal program error.",  // ERR_INTERNAL
     "Interner Programmfehler."},
    // ERR_USER_STOP; also the wait for the pattern data that ran out or was cancelled.
    {2002, "The operation was stopped by the operator or did not finish in time.",
     "Der Vorgang wurde vom Bediener abgebrochen oder nicht rechtzeitig beendet."},
    {2003, "The focus could not be set.",  // ERR_FOCUS
     "Der Fokus konnte nicht eingestellt werden."},
    {2005, "The drum could not be started up for output.",  // ERR_STARTING_UP
     "Die Trommel konnte für die Ausgabe nicht hochgefahren werden."},
    {2007, "The next row of the engraving could not be prepared.",  // ERR_ROW_INIT
     "Die nächste Zeile der Gravur konnte nicht vorbereitet werden."},
    {2008, "The machine type is not valid or not supported.",  // ERR_WRONG_MACHINE_TYPE
     "Der Maschinentyp ist ungültig oder wird nicht unterstützt."},
    {2100, "The machine electronics could not be switched on.",  // ERR_MACHINE_ON
     "Die Maschinenelektronik konnte nicht eingeschaltet werden."},
    {2101, "The drum speed control (PLL) did not lock.",  // ERR_PLL_NOT_LOCKED
     "Die Drehzahlregelung der Trommel (PLL) ist nicht eingerastet."},
    {2103, "The focus did not settle.",  // ERR_FOCUS_NOT_STANDING
     "Der Fokus ist nicht zur Ruhe gekommen."},
    {2104, "The output stage is too hot.",  // ERR_FET_TEMPERATURE
     "Die Endstufe ist zu heiß."},
    {2105, "The drum did not reach its speed.",  // ERR_SPEED_NOT_REACHED
     "Die Trommel hat ihre Drehzahl nicht erreicht."},
    {2106, "The machine type could not be initialised.",  // ERR_INIT_MACHINE_TYPE
     "Der Maschinentyp konnte nicht initialisiert werden."},
    {2107, "The pattern file for this part of the engraving is not available.",  // ERR_NO_FILE_HANDLE
     "Die Musterdatei für diesen Teil der Gravur ist nicht verfügbar."},
    {2108, "The machine is not ready.",  // ERR_DEVICE_NOT_READY
     "Die Maschine ist nicht bereit."},
    {2109, "A value is out of its allowed range.",  // ERR_VALUE_OUT_OF_RANGE
     "Ein Wert liegt außerhalb des zulässigen Bereichs."},
    {2110, "The engraving software was started without its initialisation data.",  // ERR_NO_INIT_BLOCK
     "Die Gravursoftware wurde ohne ihre Initialisierungsdaten gestartet."},
    {2114, "The head did not reach its position.",  // ERR_POSITION_NOT_REACHED
     "Der Kopf hat seine Position nicht erreicht."},
    {2118, "The head has reached the left sensor.",  // ERR_LEFT_SENSOR
     "Der Kopf hat den linken Sensor erreicht."},
    {2119, "The head has reached the left limit switch.",  // ERR_LEFT_SWITCH
     "Der Kopf hat den linken Endschalter erreicht."},
    // ERR_RIGHT_SENSOR: the right sensor and the right switch alike.
    {2120, "The head has reached the right sensor or limit switch.",
     "Der Kopf hat den rechten Sensor oder Endschalter erreicht."},
    // The machine status codes below name the status bit where it has no caption.
    {2122, "Machine status: the cover hood is open.",  // ERR_STATUS_COVER_HOOD
     "Maschinenstatus: Die Schutzhaube ist offen."},
    {2123, "Machine status: the controller reports a fault (status bit 3).",
     "Maschinenstatus: Die Steuerung meldet eine Störung (Statusbit 3)."},
    {2124, "Machine status: compressed air is missing.",  // ERR_STATUS_COMPRESSED_AIR
     "Maschinenstatus: Die Druckluft fehlt."},
    {2125, "Machine status: transmission error.",  // ERR_STATUS_TRANSMISSION
     "Maschinenstatus: Übertragungsfehler."},
    // ERR_NO_SCREEN_MOUNTED; also a status bit on some machines.
    {2126, "No screen is mounted.",
     "Es ist keine Schablone eingelegt."},
    {2127, "Machine status: the controller reports a fault (status bits 12/13).",  // ERR_MACHINE_STATUS_2127
     "Maschinenstatus: Die Steuerung meldet eine Störung (Statusbits 12/13)."},
    // ERR_MACHINE_STATUS_2128: the main drive bit on one machine, the suction bit on another.
    {2128, "Machine status: main drive or suction fault.",
     "Maschinenstatus: Störung am Hauptantrieb oder an der Absaugung."},
    {2129, "Machine status: the controller reports a fault (status bit 3).",  // ERR_MACHINE_STATUS_2129
     "Maschinenstatus: Die Steuerung meldet eine Störung (Statusbit 3)."},
    {2130, "Machine status: repeat fault.",  // ERR_MACHINE_STATUS_2130
     "Maschinenstatus: Störung am Rapport."},
    {2131, "Machine status: the controller reports a fault (status bits 10/11).",  // ERR_MACHINE_STATUS_2131
     "Maschinenstatus: Die Steuerung meldet eine Störung (Statusbits 10/11)."},
    {2132, "Machine status: the controller reports a fault (status bits 14/15).",  // ERR_MACHINE_STATUS_2132
     "Maschinenstatus: Die Steuerung meldet eine Störung (Statusbits 14/15)."},
    {2135, "The output mode of the pattern file is not defined.",  // ERR_PLOT_MODE
     "Der Ausgabemodus der Musterdatei ist nicht definiert."},
    {2140, "An engraving is already running.",  // ERR_ENGINE_EXISTS
     "Es läuft bereits eine Gravur."},
    {2150, "Machine status: main drive fault.",  // ERR_MACHINE_STATUS_2150
     "Maschinenstatus: Störung am Hauptantrieb."},
    {2155, "The focus is not calibrated.",  // ERR_FOCUS_NOT_CALIBRATED
     "Der Fokus ist nicht kalibriert."},
    {4002, "The pattern does not fit into the space available for it.",  // ERR_SIZE_EXCEEDED
     "Das Muster passt nicht in den dafür verfügbaren Platz."},
    {4004, "The resolution does not fit this machine.",  // ERR_RESOLUTION
     "Die Auflösung passt nicht zu dieser Maschine."},
    {4511, "A file with the same name in another format has already been chosen.",  // ERR_DUPLICATE_FILE
     "Eine Datei gleichen Namens in einem anderen Format ist bereits gewählt."},
    {4512, "Internal program error: a required value is missing.",  // ERR_POINTER
     "Interner Programmfehler: Ein benötigter Wert fehlt."},
    {4515, "This file is already in the job; it is not added a second time.",  // ERR_FILE_IN_JOB
     "Diese Datei ist bereits im Auftrag; sie wird kein zweites Mal hinzugefügt."},
    // MSG_SAVING_PATTERN_DATA: the status box and the message alike.
    {4519, "The pattern data are being saved. Please wait.",
     "Die Musterdaten werden gespeichert. Bitte warten."},
    {4520, "This PUB file cannot be used: only 8-bit grey and 1-bit files are accepted.",  // ERR_PUB_TYPE
     "Diese PUB-Datei kann nicht verwendet werden: Nur 8-Bit-Grau und 1-Bit werden angenommen."},
    {4524, "The head is on a limit switch. Move it left or right first.",  // ERR_HEAD_ON_LIMIT_SWITCH
     "Der Kopf steht auf einem Endschalter. Fahren Sie ihn zuerst nach links oder rechts."},
    {4526, "Too many foreign image files have been chosen. The largest number allowed is:",  // ERR_TOO_MANY_FOREIGN_FILES
     "Es wurden zu viele Fremdbilddateien gewählt. Die größte erlaubte Anzahl ist:"},
    {4527, "At least one chosen file is a foreign image file, not a pattern file.",  // WARN_FOREIGN_CHOSEN
     "Mindestens eine gewählte Datei ist eine Fremdbilddatei und keine Musterdatei."},
    {4528, "Test output is selected while calibration mode is on.",  // ERR_TESTOUTPUT_IN_CALIBRATION
     "Die Testausgabe ist gewählt, während der Kalibriermodus eingeschaltet ist."},
    {4532, "The graph file does not exist.",  // ERR_GRAPH_FILE_MISSING
     "Die Gradationsdatei existiert nicht."},
    {4547, "The repeat for the focus test is out of range.",  // ERR_FOCUS_TEST_RANGE
     "Der Rapport für den Fokustest liegt außerhalb des Bereichs."},
    {4638, "The repeat is smaller than the smallest circumference of this machine.",  // ERR_CIRCUMFERENCE_TOO_SMALL
     "Der Rapport ist kleiner als der kleinste Umfang dieser Maschine."},
    {4792, "The start position of the pattern data is not valid.",  // ERR_BAD_START_POSITION
     "Die Startposition der Musterdaten ist ungültig."},
    {4793, "The imaging library reported an error.",  // ERR_IMAGE_LIBRARY
     "Die Bildbibliothek hat einen Fehler gemeldet."},
    {4807, "At least one pattern file is write-protected; its changes could not be saved.",
     "Mindestens eine Musterdatei ist schreibgeschützt; ihre Änderungen konnten nicht gespeichert werden."},
    {4808, "A pattern file of the job is missing on disk; its changes could not be saved.",  // ERR_FILE_MISSING
     "Eine Musterdatei des Auftrags fehlt auf dem Datenträger; ihre Änderungen konnten nicht gespeichert werden."},
    {4864, "Machine status: water cooling fault.",  // ERR_STATUS_WATER_COOLING
     "Maschinenstatus: Störung der Wasserkühlung."},
    {4865, "Machine status: the laser safety circuit is open.",  // ERR_STATUS_LASER_SECURITY
     "Maschinenstatus: Der Lasersicherheitskreis ist offen."},
    {4870, "A required setup value is missing or zero.",  // ERR_SETUP_VALUE_MISSING
     "Ein benötigter Einstellwert fehlt oder ist null."},
    {4914, "The system status does not allow output. Check the machine, the cooling water and the covers.",  // ERR_SYSTEM_STATUS
     "Der Systemzustand erlaubt keine Ausgabe. Prüfen Sie Maschine, Kühlwasser und Abdeckungen."},
    {4924, "The engraving report could not be written.",  // ERR_PROTOCOL
     "Das Gravurprotokoll konnte nicht geschrieben werden."},
    {4940, "The suction has failed. The output has been paused.",  // MSG_SUCTION_FAILURE
     "Die Absaugung ist ausgefallen. Die Ausgabe wurde angehalten."},
    {4941, "Laser power alarm. The output has been paused.",  // MSG_LASER_POWER_WARNING
     "Laserleistungsalarm. Die Ausgabe wurde angehalten."},
    {4942, "The relief depth is greater than the largest depth in the depth list.",  // WARN_DEPTH_ABOVE_LIST
     "Die Relieftiefe ist größer als die größte Tiefe der Tiefenliste."},
};

// True when each code is greater than the one before it. Comparing neighbours is enough: if every
// step rises, the whole table rises, and two equal codes cannot hide at a distance from each
// other. The function is constexpr so that the assertion below can evaluate it during compilation,
// which leaves no cost at start-up. That in turn needs a constexpr std::adjacent_find, available
// from C++20 on; under an older language standard the assertion could not be evaluated. Both this
// check and the lookup order entries by code alone, so a change of sort key has to be made in
// both.
constexpr bool StrictlyAscending() {
  // std::adjacent_find walks the pairs from the front and returns the first element of the first
  // pair for which the predicate holds, or the end when there is none. The predicate describes a
  // wrong pair, so reaching the end means the table is in order. With the codes 5, 9, 6 the pair
  // (5, 9) is passed over, (9, 6) matches, the result points at 9 and the function returns false.
  // A table of one entry has no pair at all and passes.
  return std::adjacent_find(std::begin(kTexts), std::end(kTexts), [](const MessageText& a, const MessageText& b) {
           // Equality counts as a fault here, hence >= and not >. With > a code entered twice
           // would pass the check, and the search would then return the first of the two entries
           // every time, leaving the second one out of reach. Only codes have to be unique, not
           // texts: 2123 and 2129 carry the same sentences in both languages and are still two
           // valid entries, because 2123 >= 2129 is false.
           return a.code >= b.code;
         }) == std::end(kTexts);
}
// The lookup is a binary search: a misplaced or doubled code would silently vanish.
static_assert(StrictlyAscending(), "kTexts must be sorted by code without duplicates");
}  // namespace

// Returns the entry of exactly this code, or nullptr when the table has none; no neighbouring code
// or range is substituted. The caller has to test for null before reading a text, since unlisted
// numbers such as 0, 7 or 2102 are ordinary input here and not an error. The pointer leads into
// the constant table itself, so it stays valid for the whole run of the program, must not be
// freed, and is the same on each call with the same code. Only constants are read, which lets
// several threads look up codes at once.
const MessageText* FindMessageText(DWORD code) {
  // std::lower_bound halves the range until it stands at the first entry whose code is not less
  // than the one wanted. 2003 finds its own entry, 2004 stops at 2005, anything up to 5 stops at
  // the first entry, and anything above 4942 ends behind the last. The halving discards one side
  // on the strength of a single comparison, so in an unsorted table it could throw away the side
  // that holds the code. The lambda takes the entry first and the bare number second, as this
  // algorithm passes them, so no MessageText has to be built just to search.
  auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                             [](const MessageText& m, DWORD c) { return m.code < c; });
  // The position found is only where the code would belong, so both tests are needed. The end has
  // to be ruled out first, because the second test reads the entry and there is none behind the
  // table; && skips that read for a code such as 5000. The comparison then rejects a mere
  // neighbour: without it, asking for 2004 would return the text about starting up the drum, which
  // belongs to 2005. Returning the iterator directly works because kTexts is a plain array and
  // std::begin gives a pointer into it; a container with class-type iterators would need the
  // address of the element instead.
  return it != std::end(kTexts) && it->code == code ? it : nullptr;
}

}  // namespace faultbook
