<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ClockOperations</name>
    <message>
        <source>Date set to %1</source>
        <translation>Datum gestellt auf %1</translation>
    </message>
    <message>
        <source>Clock of %1 set to %2 UTC</source>
        <translation>Uhr von %1 auf %2 UTC gestellt</translation>
    </message>
    <message>
        <source>%1

The clock of %2 would take that error, and so would the time stamp of every value %2 records. Enabling time synchronisation on this PC puts it right.

Set the clock of %2 from this PC anyway?</source>
        <translation>%1

Die Uhr von %2 übernähme diesen Fehler und mit ihr der Zeitstempel jedes Werts, den %2 aufzeichnet. Das Einschalten der Zeitsynchronisation auf diesem PC behebt das.

Die Uhr von %2 trotzdem nach diesem PC stellen?</translation>
    </message>
    <message>
        <source>Time set to %1 UTC</source>
        <translation>Uhrzeit auf %1 UTC gesetzt</translation>
    </message>
</context>
<context>
    <name>ClockPickers</name>
    <message>
        <source>Following this PC&apos;s UTC clock</source>
        <translation>Folgt der UTC-Uhr dieses PCs</translation>
    </message>
    <message>
        <source>Time as you set it</source>
        <translation>Uhrzeit wie von Ihnen gesetzt</translation>
    </message>
    <message>
        <source>Date as you set it</source>
        <translation>Datum wie von Ihnen gesetzt</translation>
    </message>
    <message>
        <source>Date and time as you set them</source>
        <translation>Datum und Uhrzeit wie von Ihnen gesetzt</translation>
    </message>
</context>
<context>
    <name>ComComboBox</name>
    <message>
        <source>network, raw TCP</source>
        <translation>Netzwerk, rohes TCP</translation>
    </message>
    <message>
        <source>network, RFC 2217</source>
        <translation>Netzwerk, RFC 2217</translation>
    </message>
    <message>
        <source>Network port…</source>
        <translation>Netzwerkport…</translation>
    </message>
    <message>
        <source>Press Enter to name a network port.</source>
        <translation>Eingabetaste drücken, um einen Netzwerkport anzugeben.</translation>
    </message>
</context>
<context>
    <name>ComPort</name>
    <message>
        <source>Port not open</source>
        <translation>Port nicht geöffnet</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Sets up the NUV geomagnetic station over a serial cable.</source>
        <translation>Richtet die geomagnetische Station NUV über ein serielles Kabel ein.</translation>
    </message>
    <message>
        <source>A parameter file (.NUI) to load at start.</source>
        <translation>Eine Parameterdatei (.NUI), die beim Start geladen wird.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Mehr dazu mit &apos;%1 --help&apos;.</translation>
    </message>
    <message>
        <source>%1: only one parameter file can be loaded, %2 were given.</source>
        <translation>%1: Es kann nur eine Parameterdatei geladen werden, angegeben wurden %2.</translation>
    </message>
</context>
<context>
    <name>DeviceLock</name>
    <message>
        <source>The port name is longer than the system allows: give the port&apos;s own name, such as ttyUSB0.</source>
        <translation>Der Portname ist länger, als das System erlaubt: Geben Sie den eigenen Namen des Ports an, etwa ttyUSB0.</translation>
    </message>
    <message>
        <source>No port is chosen: pick the NUV&apos;s port under COM - Port selection</source>
        <translation>Kein Port gewählt: Wählen Sie den Port des NUV unter COM - Portauswahl</translation>
    </message>
    <message>
        <source>no lock folder may be written: %1</source>
        <translation>in keinen Sperrordner darf geschrieben werden: %1</translation>
    </message>
    <message>
        <source>the lock file %1 could not be written: %2</source>
        <translation>die Sperrdatei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>DeviceTransfers</name>
    <message>
        <source>The NUV may hold part of the new parameter set: write the whole set again once the link works.</source>
        <translation>Das NUV hat womöglich einen Teil des neuen Parametersatzes: Senden Sie den ganzen Satz noch einmal, sobald die Verbindung wieder steht.</translation>
    </message>
</context>
<context>
    <name>EComPort</name>
    <message>
        <source>Unable to open com port</source>
        <translation>COM-Port kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>SetupComm function failed</source>
        <translation>Funktion SetupComm fehlgeschlagen</translation>
    </message>
    <message>
        <source>SetCommState function failed</source>
        <translation>Funktion SetCommState fehlgeschlagen</translation>
    </message>
    <message>
        <source>SetCommTimeouts failed</source>
        <translation>SetCommTimeouts fehlgeschlagen</translation>
    </message>
    <message>
        <source>PurgeComm function failed</source>
        <translation>Funktion PurgeComm fehlgeschlagen</translation>
    </message>
    <message>
        <source>EscapeCommFunction function failed</source>
        <translation>Funktion EscapeCommFunction fehlgeschlagen</translation>
    </message>
    <message>
        <source>WriteFile function failed</source>
        <translation>Funktion WriteFile fehlgeschlagen</translation>
    </message>
    <message>
        <source>ReadFile function failed</source>
        <translation>Funktion ReadFile fehlgeschlagen</translation>
    </message>
    <message>
        <source>Registry error</source>
        <translation>Fehler beim Lesen der Portliste</translation>
    </message>
</context>
<context>
    <name>FieldFeedback</name>
    <message>
        <source>%1 takes at most %2 digits.</source>
        <translation>%1 nimmt höchstens %2 Ziffern an.</translation>
    </message>
    <message>
        <source>%1 is changed with its arrows or the Up and Down keys, not by typing.</source>
        <translation>%1 wird mit seinen Pfeilen oder den Tasten Auf und Ab geändert, nicht durch Tippen.</translation>
    </message>
</context>
<context>
    <name>FieldProblems</name>
    <message>
        <source>%1 has no item of its list chosen (typed text is none); the NUV would get 255, which it does not know</source>
        <translation>Bei %1 ist kein Eintrag der Liste gewählt (getippter Text ist keiner); das NUV bekäme 255, was es nicht kennt</translation>
    </message>
    <message>
        <source>%1 holds &quot;%2&quot;, which is no number; the NUV would get %3</source>
        <translation>%1 enthält „%2“, und das ist keine Zahl; das NUV bekäme %3</translation>
    </message>
    <message>
        <source>%1 holds %2, outside %3 to %4; the NUV would get %5</source>
        <translation>%1 enthält %2, außerhalb von %3 bis %4; das NUV bekäme %5</translation>
    </message>
</context>
<context>
    <name>Fleet</name>
    <message>
        <source>two targets would both be called &apos;%1&apos;</source>
        <translation>zwei Ziele hießen beide &apos;%1&apos;</translation>
    </message>
    <message>
        <source>one device is named twice in this command: %1 and %2</source>
        <translation>ein Gerät ist in diesem Befehl zweimal genannt: %1 und %2</translation>
    </message>
</context>
<context>
    <name>FleetCommands</name>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
</context>
<context>
    <name>FormQuestions</name>
    <message>
        <source>The form holds edits that were neither sent nor saved.

Save them before the default values replace them?</source>
        <translation>Das Formular enthält Änderungen, die weder gesendet noch gespeichert wurden.

Sollen sie gespeichert werden, bevor die Standardwerte sie ersetzen?</translation>
    </message>
    <message>
        <source>The form holds edits that were neither sent nor saved.

Save them before the set read from %1 replaces them?</source>
        <translation>Das Formular enthält Änderungen, die weder gesendet noch gespeichert wurden.

Sollen sie gespeichert werden, bevor der von %1 gelesene Satz sie ersetzt?</translation>
    </message>
    <message>
        <source>The form holds edits that were neither sent nor saved.

Save them before a parameter file replaces them?</source>
        <translation>Das Formular enthält Änderungen, die weder gesendet noch gespeichert wurden.

Sollen sie gespeichert werden, bevor eine Parameterdatei sie ersetzt?</translation>
    </message>
    <message>
        <source>The form holds edits that were neither sent nor saved.

Save them before %1 replaces them?</source>
        <translation>Das Formular enthält Änderungen, die weder gesendet noch gespeichert wurden.

Sollen sie gespeichert werden, bevor %1 sie ersetzt?</translation>
    </message>
    <message>
        <source>The form holds edits that were neither sent nor saved.

Save them before the program closes?</source>
        <translation>Das Formular enthält Änderungen, die weder gesendet noch gespeichert wurden.

Sollen sie gespeichert werden, bevor das Programm endet?</translation>
    </message>
    <message>
        <source>The NUV cannot take the parameter set as the form shows it:

%1

Send it anyway?</source>
        <translation>Das NUV kann den Parametersatz so, wie das Formular ihn zeigt, nicht annehmen:

%1

Trotzdem senden?</translation>
    </message>
    <message>
        <source>The parameter set in the form was read from %1.

Send it to %2?</source>
        <translation>Der Parametersatz im Formular wurde von %1 gelesen.

Ihn an %2 senden?</translation>
    </message>
</context>
<context>
    <name>FormSource</name>
    <message>
        <source>Changed: differs from %1</source>
        <translation>Geändert: weicht von %1 ab</translation>
    </message>
    <message>
        <source>%1 (read %2)</source>
        <translation>%1 (gelesen %2)</translation>
    </message>
    <message>
        <source>%1 (sent %2)</source>
        <translation>%1 (gesendet %2)</translation>
    </message>
    <message>
        <source>%1 (logbook %2 UTC)</source>
        <translation>%1 (Logbuch %2 UTC)</translation>
    </message>
</context>
<context>
    <name>HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Entries of the logbook</source>
        <translation>Einträge des Logbuchs</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Fields of the chosen entries</source>
        <translation>Felder der gewählten Einträge</translation>
    </message>
    <message>
        <source>&amp;Load into the form</source>
        <translation>Ins Formular &amp;laden</translation>
    </message>
    <message>
        <source>History of %1</source>
        <translation>Verlauf von %1</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Choose at most two entries to compare them.</source>
        <translation>Höchstens zwei Einträge wählen, um sie zu vergleichen.</translation>
    </message>
    <message>
        <source>The two sets are the same.</source>
        <translation>Die beiden Sätze sind gleich.</translation>
    </message>
    <message>
        <source>Differ: %1</source>
        <translation>Verschieden: %1</translation>
    </message>
    <message>
        <source>This entry holds no parameter set.</source>
        <translation>Dieser Eintrag enthält keinen Parametersatz.</translation>
    </message>
    <message>
        <source>&amp;Station:</source>
        <translation>&amp;Station:</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>&amp;Kind:</source>
        <translation>&amp;Art:</translation>
    </message>
    <message>
        <source>Kind of entries</source>
        <translation>Art der Einträge</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>From this day on (UTC)</source>
        <translation>Ab diesem Tag (UTC)</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>Up to this day (UTC)</source>
        <translation>Bis zu diesem Tag (UTC)</translation>
    </message>
    <message>
        <source>Only &amp;changes</source>
        <translation>Nur Än&amp;derungen</translation>
    </message>
    <message>
        <source>Reads that found the station unchanged are folded into one line with their count</source>
        <translation>Lesevorgänge, die die Station unverändert fanden, werden mit ihrer Anzahl in einer Zeile zusammengefasst</translation>
    </message>
    <message>
        <source>All kinds</source>
        <translation>Alle Arten</translation>
    </message>
    <message>
        <source>Reads</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Writes</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Clock sets</source>
        <translation>Uhr stellen</translation>
    </message>
    <message>
        <source>any day</source>
        <translation>beliebig</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Reading the logbook…</source>
        <translation>Das Logbuch wird gelesen…</translation>
    </message>
    <message>
        <source>The logbook holds nothing of %1 here.</source>
        <translation>Das Logbuch enthält hier nichts von %1.</translation>
    </message>
    <message>
        <source>What the logbook holds of %1, newest first. Choose one entry to see its fields beside the set before it, two to compare them.</source>
        <translation>Was das Logbuch von %1 enthält, das Neueste zuerst. Einen Eintrag wählen, um seine Felder neben dem Satz davor zu sehen, zwei, um sie zu vergleichen.</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>%1 by %2 on %3, port %4</source>
        <translation>%1 von %2 auf %3, Port %4</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>first set</source>
        <translation>erster Satz</translation>
    </message>
    <message>
        <source>no change</source>
        <translation>keine Änderung</translation>
    </message>
    <message>
        <source>%1 %2 → %3</source>
        <translation>%1 %2 → %3</translation>
    </message>
    <message>
        <source>%1 … %2</source>
        <translation>%1 … %2</translation>
    </message>
    <message>
        <source>%1 by %2 on %3, port %4</source>
        <translation>%1 von %2 auf %3, Port %4</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>@</source>
        <translation>@</translation>
    </message>
    <message>
        <source>Time (UTC)</source>
        <translation>Zeit (UTC)</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>What changed</source>
        <translation>Was sich änderte</translation>
    </message>
    <message>
        <source>no change in %1 reads since %2</source>
        <translation>keine Änderung in %1 Lesevorgängen seit %2</translation>
    </message>
    <message>
        <source>%1 (the PC&apos;s clock went back)</source>
        <translation>%1 (die Uhr des PCs ging zurück)</translation>
    </message>
    <message>
        <source>Damaged, never used: %1</source>
        <translation>Beschädigt, nie verwendet: %1</translation>
    </message>
</context>
<context>
    <name>IniText</name>
    <message>
        <source>not UTF-8 text</source>
        <translation>kein UTF-8-Text</translation>
    </message>
    <message>
        <source>a section header is [NAME] alone on its line</source>
        <translation>ein Abschnittskopf ist [NAME] allein in seiner Zeile</translation>
    </message>
    <message>
        <source>not a line of the form KEY=VALUE</source>
        <translation>keine Zeile der Form SCHLÜSSEL=WERT</translation>
    </message>
    <message>
        <source>no key before the =</source>
        <translation>kein Schlüssel vor dem =</translation>
    </message>
</context>
<context>
    <name>LogListing</name>
    <message>
        <source>first set</source>
        <translation>erster Satz</translation>
    </message>
    <message>
        <source>no change</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>changed: %1</source>
        <translation>geändert: %1</translation>
    </message>
    <message>
        <source>no change in %1 reads since %2</source>
        <translation>keine Änderung in %1 Lesevorgängen seit %2</translation>
    </message>
    <message>
        <source>DAMAGED, never used: %1</source>
        <translation>BESCHÄDIGT, nie verwendet: %1</translation>
    </message>
    <message>
        <source>(the PC&apos;s clock went back) </source>
        <translation>(die Uhr des PCs ging zurück) </translation>
    </message>
</context>
<context>
    <name>LogWords</name>
    <message>
        <source>Date and time set to %1 UTC</source>
        <translation>Datum und Uhrzeit gesetzt auf %1 UTC</translation>
    </message>
    <message>
        <source>Date and time set to %1 local time</source>
        <translation>Datum und Uhrzeit gesetzt auf %1 Ortszeit</translation>
    </message>
    <message>
        <source>Date and time set to %1</source>
        <translation>Datum und Uhrzeit gesetzt auf %1</translation>
    </message>
    <message>
        <source>Time set to %1</source>
        <translation>Uhrzeit gesetzt auf %1</translation>
    </message>
    <message>
        <source>Date set to %1</source>
        <translation>Datum gesetzt auf %1</translation>
    </message>
    <message>
        <source>Parameter file loaded.</source>
        <translation>Parameterdatei geladen.</translation>
    </message>
    <message>
        <source>Parameter file saved.</source>
        <translation>Parameterdatei gespeichert.</translation>
    </message>
    <message>
        <source>Clock set.</source>
        <translation>Uhr gestellt.</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Clock set</source>
        <translation>Uhr gestellt</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Datei geladen</translation>
    </message>
    <message>
        <source>File saved</source>
        <translation>Datei gespeichert</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>not sent</source>
        <translation>nicht gesendet</translation>
    </message>
    <message>
        <source>link failed</source>
        <translation>Verbindung gestört</translation>
    </message>
</context>
<context>
    <name>Logbook</name>
    <message>
        <source>The logbook %1 could not be used (%2) and could not be set aside: %3</source>
        <translation>Das Logbuch %1 ist nicht brauchbar (%2) und konnte nicht beiseitegelegt werden: %3</translation>
    </message>
    <message>
        <source>The logbook %1 could not be used (%2); it was kept as %3 and a new logbook was started.</source>
        <translation>Das Logbuch %1 war nicht brauchbar (%2); es wurde als %3 aufbewahrt und ein neues Logbuch begonnen.</translation>
    </message>
    <message>
        <source>The logbook %1 could not be written: %2</source>
        <translation>In das Logbuch %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The logbook %1 could not be read: %2</source>
        <translation>Das Logbuch %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>it was made by a newer version of NUV_Ini (schema %1, this version knows %2) and is left as it is</source>
        <translation>es stammt von einer neueren Version von NUV_Ini (Schema %1, diese Version kennt %2) und bleibt unverändert</translation>
    </message>
    <message>
        <source>%1: the logbook holds no set of %2 from before %3</source>
        <translation>%1: Das Logbuch enthält keinen Satz von %2 aus der Zeit vor dem %3</translation>
    </message>
    <message>
        <source>%1: the logbook holds no set of %2</source>
        <translation>%1: Das Logbuch enthält keinen Satz von %2</translation>
    </message>
    <message>
        <source>%1: the logbook holds only one set of %2, %2@latest</source>
        <translation>%1: Das Logbuch enthält nur einen Satz von %2, %2@latest</translation>
    </message>
    <message>
        <source>%1: the logbook does not go back that far; the oldest set of %2 is %2@-%3</source>
        <translation>%1: So weit reicht das Logbuch nicht zurück; der älteste Satz von %2 ist %2@-%3</translation>
    </message>
    <message>
        <source>The logbook holds no successful write to %1.</source>
        <translation>Das Logbuch enthält kein erfolgreiches Schreiben auf %1.</translation>
    </message>
    <message>
        <source>The logbook holds no write to %1.</source>
        <translation>Das Logbuch enthält kein Schreiben auf %1.</translation>
    </message>
    <message>
        <source>The logbook holds no set of %1 from before its write of %2.</source>
        <translation>Das Logbuch enthält keinen Satz von %1 aus der Zeit vor dem Schreiben vom %2.</translation>
    </message>
    <message>
        <source>its bytes are stored as text, not as bytes</source>
        <translation>seine Bytes sind als Text gespeichert, nicht als Bytes</translation>
    </message>
    <message>
        <source>it holds %1 bytes, not %2</source>
        <translation>er enthält %1 Bytes, nicht %2</translation>
    </message>
    <message>
        <source>its bytes are missing</source>
        <translation>seine Bytes fehlen</translation>
    </message>
    <message>
        <source>it has no checksum</source>
        <translation>er hat keine Prüfsumme</translation>
    </message>
    <message>
        <source>its checksum does not match what it holds</source>
        <translation>seine Prüfsumme passt nicht zu seinem Inhalt</translation>
    </message>
    <message>
        <source>entry %1 of the logbook (%2 of %3, %4) is damaged: %5. It is never used or sent. Name another set (nuvctl log %3 lists them), or read the station again.</source>
        <translation>Eintrag %1 des Logbuchs (%2 von %3, %4) ist beschädigt: %5. Er wird nie verwendet oder gesendet. Nennen Sie einen anderen Satz (nuvctl log %3 listet sie auf) oder lesen Sie die Station erneut.</translation>
    </message>
    <message>
        <source>The logbook %1 is damaged (%2). It was left as it is; the next entry recorded keeps it under the name %1.damaged-TIME and starts a new logbook. Its entries may be rescued with: sqlite3 %1 .recover</source>
        <translation>Das Logbuch %1 ist beschädigt (%2). Es wurde so belassen; der nächste aufgezeichnete Eintrag bewahrt es unter dem Namen %1.damaged-ZEIT auf und beginnt ein neues Logbuch. Seine Einträge lassen sich vielleicht retten mit: sqlite3 %1 .recover</translation>
    </message>
    <message>
        <source>%1. Kept on this PC in %2, to be recorded as soon as the logbook can take it.</source>
        <translation>%1. Auf diesem PC in %2 aufbewahrt, um aufgezeichnet zu werden, sobald das Logbuch ihn annehmen kann.</translation>
    </message>
    <message>
        <source>%1. %2 entries are kept on this PC in %3, to be recorded as soon as the logbook can take them.</source>
        <translation>%1. %2 Einträge sind auf diesem PC in %3 aufbewahrt, um aufgezeichnet zu werden, sobald das Logbuch sie annehmen kann.</translation>
    </message>
    <message>
        <source>%1: the logbook holds no successful write to %2</source>
        <translation>%1: Das Logbuch enthält kein erfolgreiches Schreiben an %2</translation>
    </message>
    <message>
        <source>The logbook could not be written: %1</source>
        <translation>Das Logbuch konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>LogbookConnection</name>
    <message>
        <source>the folder %1 could not be made</source>
        <translation>der Ordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>it is a database of another program</source>
        <translation>es ist die Datenbank eines anderen Programms</translation>
    </message>
    <message>
        <source>the disk is full (%1)</source>
        <translation>der Datenträger ist voll (%1)</translation>
    </message>
    <message>
        <source>this PC has no PostgreSQL driver for Qt (Debian: libqt6sql6-psql)</source>
        <translation>dieser PC hat keinen PostgreSQL-Treiber für Qt (Debian: libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>its database holds a table entry of another program</source>
        <translation>seine Datenbank enthält eine Tabelle entry eines anderen Programms</translation>
    </message>
    <message>
        <source>this role</source>
        <translation>diese Rolle</translation>
    </message>
    <message>
        <source>%1 may not make the logbook&apos;s tables (%2). Ask the database&apos;s owner to make them once, with psql in this database:
%3and to let the team&apos;s role write them:
  GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO %4;
  GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %4;</source>
        <translation>%1 darf die Tabellen des Logbuchs nicht anlegen (%2). Bitte den Eigentümer der Datenbank, sie einmal mit psql in dieser Datenbank anzulegen:
%3und der Rolle des Teams das Schreiben zu erlauben:
  GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO %4;
  GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %4;</translation>
    </message>
</context>
<context>
    <name>LogbookDialog</name>
    <message>
        <source>&amp;Test the connection</source>
        <translation>Verbindung &amp;testen</translation>
    </message>
    <message>
        <source>Logbook</source>
        <translation>Logbuch</translation>
    </message>
    <message>
        <source>A file, or the team&apos;s PostgreSQL server as postgresql://USER@HOST:PORT/DATABASE?sslmode=require. Empty: this user&apos;s own logbook. The password goes into ~/.pgpass, never here.</source>
        <translation>Eine Datei oder der PostgreSQL-Server des Teams als postgresql://BENUTZER@HOST:PORT/DATENBANK?sslmode=require. Leer: das eigene Logbuch dieses Benutzers. Das Passwort gehört in ~/.pgpass, nie hierher.</translation>
    </message>
    <message>
        <source>&amp;Where:</source>
        <translation>&amp;Wo:</translation>
    </message>
    <message>
        <source>Testing %1...</source>
        <translation>%1 wird getestet...</translation>
    </message>
    <message>
        <source>The logbook %1 can be used. Stations with entries in it: %2.</source>
        <translation>Das Logbuch %1 kann benutzt werden. Stationen mit Einträgen darin: %2.</translation>
    </message>
</context>
<context>
    <name>LogbookLocation</name>
    <message>
        <source>%1 is neither a file nor a server: write a server as postgresql://USER@HOST:PORT/DATABASE</source>
        <translation>%1 ist weder eine Datei noch ein Server: einen Server als postgresql://BENUTZER@HOST:PORT/DATENBANK angeben</translation>
    </message>
    <message>
        <source>the logbook %1 holds a password; a password is never stored with the logbook&apos;s place: give it in ~/.pgpass (HOST:PORT:DATABASE:USER:PASSWORD, mode 0600), in PGPASSWORD or a service file, and name the server without it</source>
        <translation>das Logbuch %1 enthält ein Passwort; ein Passwort wird nie mit dem Ort des Logbuchs gespeichert: es gehört in ~/.pgpass (HOST:PORT:DATENBANK:BENUTZER:PASSWORT, Modus 0600), in PGPASSWORD oder eine Dienstdatei, und der Server wird ohne es angegeben</translation>
    </message>
    <message>
        <source>the logbook %1 has an address without its closing ]</source>
        <translation>das Logbuch %1 hat eine Adresse ohne schließende ]</translation>
    </message>
    <message>
        <source>the logbook %1 has no port %2</source>
        <translation>das Logbuch %1 hat keinen Port %2</translation>
    </message>
    <message>
        <source>the logbook %1 has a setting %2 that libpq does not know</source>
        <translation>das Logbuch %1 hat eine Einstellung %2, die libpq nicht kennt</translation>
    </message>
    <message>
        <source>the logbook %1: the value of %2 may not hold a ;</source>
        <translation>das Logbuch %1: der Wert von %2 darf kein ; enthalten</translation>
    </message>
</context>
<context>
    <name>LogbookSpool</name>
    <message>
        <source>the folder %1 could not be made</source>
        <translation>der Ordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>it could not be kept on this PC either (%1: %2)</source>
        <translation>er konnte auch auf diesem PC nicht aufbewahrt werden (%1: %2)</translation>
    </message>
</context>
<context>
    <name>NetworkPortDialog</name>
    <message>
        <source>&quot;%1&quot; is not a host name, an IPv4 address or an IPv6 address.</source>
        <translation>&quot;%1&quot; ist weder ein Hostname noch eine IPv4- oder IPv6-Adresse.</translation>
    </message>
    <message>
        <source>The station book was changed meanwhile; press OK again to add the station to it as it is now.</source>
        <translation>Das Stationsbuch wurde inzwischen geändert; drücken Sie noch einmal OK, um die Station in das Buch aufzunehmen, wie es jetzt ist.</translation>
    </message>
    <message>
        <source>The station could not be added to the book: %1</source>
        <translation>Die Station konnte nicht in das Buch aufgenommen werden: %1</translation>
    </message>
</context>
<context>
    <name>NetworkPortForm</name>
    <message>
        <source>Network port</source>
        <translation>Netzwerkport</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Host:</translation>
    </message>
    <message>
        <source>serial server&apos;s name or IP address</source>
        <translation>Name oder IP-Adresse des seriellen Servers</translation>
    </message>
    <message>
        <source>A host name, an IPv4 address or an IPv6 address</source>
        <translation>Ein Hostname, eine IPv4- oder eine IPv6-Adresse</translation>
    </message>
    <message>
        <source>&amp;Port number:</source>
        <translation>&amp;Portnummer:</translation>
    </message>
    <message>
        <source>Protocol:</source>
        <translation>Protokoll:</translation>
    </message>
    <message>
        <source>&amp;RFC 2217 (Telnet; the program sets the line)</source>
        <translation>&amp;RFC 2217 (Telnet; das Programm stellt die Leitung ein)</translation>
    </message>
    <message>
        <source>Ra&amp;w TCP (the server sets the line)</source>
        <translation>Rohes &amp;TCP (der Server stellt die Leitung ein)</translation>
    </message>
    <message>
        <source>Add to the station &amp;book as:</source>
        <translation>Ins Stations&amp;buch aufnehmen als:</translation>
    </message>
    <message>
        <source>Station name</source>
        <translation>Stationsname</translation>
    </message>
    <message>
        <source>the station&apos;s name</source>
        <translation>der Name der Station</translation>
    </message>
</context>
<context>
    <name>NetworkServices</name>
    <message>
        <source>network ports need %1, which cannot be loaded: %2</source>
        <translation>Netzwerk-Ports brauchen %1, das sich nicht laden lässt: %2</translation>
    </message>
    <message>
        <source>Reinstall the program, or use a port of this machine.</source>
        <translation>Installieren Sie das Programm neu, oder nutzen Sie einen Port dieses Rechners.</translation>
    </message>
</context>
<context>
    <name>NetworkTransport</name>
    <message>
        <source>no answer from %1 within %2 s</source>
        <translation>keine Antwort von %1 innerhalb von %2 s</translation>
    </message>
    <message>
        <source>the server answered the baud rate with %1 bytes</source>
        <translation>der Server beantwortete die Baudrate mit %1 Bytes</translation>
    </message>
    <message>
        <source>the server answered %1 baud instead of %2</source>
        <translation>der Server antwortete %1 Baud statt %2</translation>
    </message>
    <message>
        <source>the server answered %1 data bits instead of %2</source>
        <translation>der Server antwortete %1 Datenbits statt %2</translation>
    </message>
    <message>
        <source>the server answered parity %1 instead of %2 (none)</source>
        <translation>der Server antwortete Parität %1 statt %2 (keine)</translation>
    </message>
    <message>
        <source>the server answered stop size %1 instead of %2 (1 stop bit)</source>
        <translation>der Server antwortete Stoppbitgröße %1 statt %2 (1 Stoppbit)</translation>
    </message>
    <message>
        <source>the server answered flow control %1 instead of %2 (none)</source>
        <translation>der Server antwortete Flusssteuerung %1 statt %2 (keine)</translation>
    </message>
    <message>
        <source>Port not open</source>
        <translation>Port nicht geöffnet</translation>
    </message>
    <message>
        <source>the server took no data for %1 ms</source>
        <translation>der Server nahm %1 ms lang keine Daten an</translation>
    </message>
    <message>
        <source>no such host</source>
        <translation>kein solcher Host</translation>
    </message>
    <message>
        <source>the name server did not answer within %1 s</source>
        <translation>der Nameserver antwortete nicht innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the server refused COM-PORT-OPTION</source>
        <translation>der Server lehnte COM-PORT-OPTION ab</translation>
    </message>
    <message>
        <source>the server refuses binary transfers</source>
        <translation>der Server lehnt binäre Übertragung ab</translation>
    </message>
    <message>
        <source>no answer to the RFC 2217 offer within %1 s</source>
        <translation>keine Antwort auf das Angebot von RFC 2217 innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the server did not agree to binary transfers within %1 s</source>
        <translation>der Server stimmte binärer Übertragung nicht innerhalb von %1 s zu</translation>
    </message>
    <message>
        <source>the server ended the connection at once</source>
        <translation>der Server beendete die Verbindung sofort</translation>
    </message>
    <message>
        <source>the server said &quot;%1&quot; and ended the connection</source>
        <translation>der Server sagte „%1“ und beendete die Verbindung</translation>
    </message>
    <message>
        <source>the server ended the connection: another client may have taken the port over (ser2net&apos;s kickolduser)</source>
        <translation>der Server beendete die Verbindung: Vielleicht hat ein anderer Client den Port übernommen (kickolduser bei ser2net)</translation>
    </message>
    <message>
        <source>the server sent a Telnet subnegotiation longer than %1 bytes</source>
        <translation>der Server sandte eine Telnet-Unterverhandlung, die länger als %1 Bytes ist</translation>
    </message>
    <message>
        <source>the server sent more than %1 bytes of Telnet negotiation</source>
        <translation>der Server sandte mehr als %1 Bytes Telnet-Verhandlung</translation>
    </message>
    <message>
        <source>%1: not tried, the time was up</source>
        <translation>%1: nicht versucht, die Zeit war um</translation>
    </message>
    <message>
        <source>%1: no answer within %2 s</source>
        <translation>%1: keine Antwort innerhalb von %2 s</translation>
    </message>
    <message>
        <source>the network link stalled: the server&apos;s host acknowledged nothing of the RFC 2217 offer within %1 s</source>
        <translation>die Netzverbindung stockt: Der Rechner des Servers hat vom Angebot von RFC 2217 innerhalb von %1 s nichts bestätigt</translation>
    </message>
    <message>
        <source>Check the network link to the server (ping it, or nc -v HOST PORT), then try again.</source>
        <translation>Prüfen Sie die Netzverbindung zum Server (mit ping oder nc -v HOST PORT) und versuchen Sie es dann noch einmal.</translation>
    </message>
    <message>
        <source>the network link stalled: the server&apos;s host acknowledged nothing for %1 s</source>
        <translation>die Netzverbindung stockt: Der Rechner des Servers hat %1 s lang nichts bestätigt</translation>
    </message>
    <message>
        <source>the network link stalled: nothing came from the server&apos;s host for %1 s</source>
        <translation>die Netzverbindung stockt: Vom Rechner des Servers kam %1 s lang nichts</translation>
    </message>
    <message>
        <source>the server sent Telnet negotiation on a raw port</source>
        <translation>der Server sandte an einem rohen Port eine Telnet-Verhandlung</translation>
    </message>
</context>
<context>
    <name>Nuvctl</name>
    <message>
        <source>list the serial ports, one a line, with what the system says each is</source>
        <translation>die seriellen Ports auflisten, einer pro Zeile, mit den Angaben des Systems zu jedem</translation>
    </message>
    <message>
        <source>list the fields that differ; exit status 1 when any do</source>
        <translation>die abweichenden Felder auflisten; Rückgabewert 1, wenn es welche gibt</translation>
    </message>
    <message>
        <source>clock: the PC&apos;s clock in UTC (the default).</source>
        <translation>clock: die Uhr des PCs in UTC (Vorgabe).</translation>
    </message>
    <message>
        <source>clock: the PC&apos;s clock in local time.</source>
        <translation>clock: die Uhr des PCs in Ortszeit.</translation>
    </message>
    <message>
        <source>clock: this date and time.</source>
        <translation>clock: dieses Datum und diese Uhrzeit.</translation>
    </message>
    <message>
        <source>not a readable file</source>
        <translation>keine lesbare Datei</translation>
    </message>
    <message>
        <source>%1 bytes, a parameter set has %2</source>
        <translation>%1 Bytes, ein Parametersatz hat %2</translation>
    </message>
    <message>
        <source>Usage: nuvctl COMMAND [options] [arguments]

Configures a NUV geomagnetic monitoring station over a serial cable, from scripts.

Commands:
</source>
        <translation>Aufruf: nuvctl BEFEHL [Optionen] [Argumente]

Richtet eine geomagnetische Messstation NUV über ein serielles Kabel ein, aus Skripten.

Befehle:
</translation>
    </message>
    <message>
        <source>Try &apos;nuvctl --help&apos;.</source>
        <translation>Mehr dazu mit &apos;nuvctl --help&apos;.</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 takes no option &apos;%2&apos;</source>
        <translation>%1 kennt keine Option &apos;%2&apos;</translation>
    </message>
    <message>
        <source>usage: nuvctl %1</source>
        <translation>Aufruf: nuvctl %1</translation>
    </message>
    <message>
        <source>%1 needs a port: -p PORT</source>
        <translation>%1 braucht einen Port: -p PORT</translation>
    </message>
    <message>
        <source>Receiving parameters</source>
        <translation>Parameter werden empfangen</translation>
    </message>
    <message>
        <source>Sending parameters</source>
        <translation>Parameter werden gesendet</translation>
    </message>
    <message>
        <source>clock takes one of --utc, --local and --at</source>
        <translation>clock nimmt nur eine von --utc, --local und --at</translation>
    </message>
    <message>
        <source>--at wants &quot;YYYY-MM-DD HH:MM:SS&quot;, not &quot;%1&quot;</source>
        <translation>--at erwartet &quot;YYYY-MM-DD HH:MM:SS&quot;, nicht &quot;%1&quot;</translation>
    </message>
    <message>
        <source>set wants NAME=VALUE, not &apos;%1&apos;</source>
        <translation>set erwartet NAME=WERT, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no field is called &apos;%1&apos; (nuvctl show FILE.NUI lists them)</source>
        <translation>kein Feld heißt &apos;%1&apos; (nuvctl show FILE.NUI listet sie auf)</translation>
    </message>
    <message>
        <source>%1 is on or off, not &apos;%2&apos;</source>
        <translation>%1 ist on oder off, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1 is an output format 0 to 3, not &apos;%2&apos;</source>
        <translation>%1 ist ein Ausgabeformat 0 bis 3, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is stored as %3</source>
        <translation>%1: &apos;%2&apos; wird als %3 gespeichert</translation>
    </message>
    <message>
        <source>--at must lie between %1 and %2: the NUV holds no other years</source>
        <translation>--at muss zwischen %1 und %2 liegen: Andere Jahre kann das NUV nicht halten</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 ist doppelt angegeben</translation>
    </message>
    <message>
        <source>Ended by %1 after the command had finished.</source>
        <translation>Durch %1 beendet, nachdem der Befehl fertig war.</translation>
    </message>
    <message>
        <source>Serial port: ttyUSB0, a path, socket://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (RFC 2217); or a station&apos;s name from the book. More than once for several stations at once.</source>
        <translation>Serieller Port: ttyUSB0, ein Pfad, socket://HOST:PORT (rohes TCP) oder rfc2217://HOST:PORT (RFC 2217); oder der Name einer Station aus dem Stationsbuch. Mehrfach für mehrere Stationen zugleich.</translation>
    </message>
    <message>
        <source>read: save the set to FILE; with several stations, to DIR/NAME.NUI.</source>
        <translation>read: den Satz in FILE speichern; bei mehreren Stationen in DIR/NAME.NUI.</translation>
    </message>
    <message>
        <source>the station book has no stations (%1)</source>
        <translation>das Stationsbuch enthält keine Stationen (%1)</translation>
    </message>
    <message>
        <source>Date and time set to %1 UTC</source>
        <translation>Datum und Uhrzeit gesetzt auf %1 UTC</translation>
    </message>
    <message>
        <source>Date and time set to %1 local time</source>
        <translation>Datum und Uhrzeit gesetzt auf %1 Ortszeit</translation>
    </message>
    <message>
        <source>Date and time set to %1</source>
        <translation>Datum und Uhrzeit gesetzt auf %1</translation>
    </message>
    <message>
        <source>set: convert values as the window&apos;s fields do, keeping the low bits, instead of refusing what a field does not take.</source>
        <translation>set: Werte wie die Felder des Fensters umwandeln und die niederwertigen Bits behalten, statt abzulehnen, was ein Feld nicht nimmt.</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>Standardeingabe</translation>
    </message>
    <message>
        <source>standard input is a terminal: give a file, or send a parameter file into a pipe</source>
        <translation>die Standardeingabe ist ein Terminal: eine Datei angeben oder eine Parameterdatei über eine Pipe schicken</translation>
    </message>
    <message>
        <source>change fields in a parameter file (made from the defaults when it does not exist; -: standard input to standard output); a value a field does not take is refused</source>
        <translation>Felder einer Parameterdatei ändern (aus den Standardwerten angelegt, wenn es sie nicht gibt; -: von der Standardeingabe in die Standardausgabe); ein Wert, den ein Feld nicht nimmt, wird abgelehnt</translation>
    </message>
    <message>
        <source>-o - puts the 51 bytes on standard output: it cannot carry JSON as well</source>
        <translation>-o - gibt die 51 Bytes in die Standardausgabe: JSON kann sie nicht zugleich aufnehmen</translation>
    </message>
    <message>
        <source>-o - will not write the 51 bytes to a terminal: send standard output into a file or a pipe</source>
        <translation>-o - schreibt die 51 Bytes nicht auf ein Terminal: die Standardausgabe in eine Datei oder eine Pipe leiten</translation>
    </message>
    <message>
        <source>standard input (-) can be read only once</source>
        <translation>die Standardeingabe (-) kann nur einmal gelesen werden</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>Standardausgabe</translation>
    </message>
    <message>
        <source>set - will not write the 51 bytes to a terminal: send standard output into a file or a pipe</source>
        <translation>set - schreibt die 51 Bytes nicht auf ein Terminal: die Standardausgabe in eine Datei oder eine Pipe leiten</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3, not &apos;%4&apos; (--lenient converts it as the window does)</source>
        <translation>%1 nimmt eine ganze Zahl von %2 bis %3, nicht &apos;%4&apos; (--lenient wandelt sie um wie das Fenster)</translation>
    </message>
    <message>
        <source>clock: take the PC&apos;s clock even when the system does not know it to be right.</source>
        <translation>clock: die Uhr des PCs auch nehmen, wenn das System sie nicht als richtig kennt.</translation>
    </message>
    <message>
        <source>set the device&apos;s date, then its time (default: the PC&apos;s UTC clock, in step with the second, only when the system knows that clock to be right)</source>
        <translation>Datum, dann Uhrzeit des Geräts setzen (Vorgabe: die UTC-Uhr des PCs, im Takt der Sekunde, nur wenn das System diese Uhr als richtig kennt)</translation>
    </message>
    <message>
        <source>A station set from it stamps its records with that error. Enable time synchronisation on this PC (systemd-timesyncd, chrony or ntpd) and try again, give the time with --at, or give --unsynchronised-ok to set it anyway.</source>
        <translation>Eine danach gestellte Station versieht ihre Aufzeichnungen mit diesem Fehler. Schalten Sie die Zeitsynchronisation dieses PCs ein (systemd-timesyncd, chrony oder ntpd) und versuchen Sie es erneut, geben Sie die Zeit mit --at an, oder geben Sie --unsynchronised-ok an, um sie trotzdem zu setzen.</translation>
    </message>
    <message>
        <source>Stopped by Ctrl+C: a date and time pair that had begun was finished, no other was begun.</source>
        <translation>Mit Strg+C angehalten: Ein begonnenes Paar aus Datum und Uhrzeit wurde zu Ende gesendet, kein weiteres begonnen.</translation>
    </message>
    <message>
        <source>read, write, clock, check: every station of the book at once.</source>
        <translation>read, write, clock, check: alle Stationen des Stationsbuchs zugleich.</translation>
    </message>
    <message>
        <source>read, show: print the fields as JSON; with several stations: the results as JSON; log, check: JSON.</source>
        <translation>read, show: die Felder als JSON ausgeben; bei mehreren Stationen: die Ergebnisse als JSON; log, check: JSON.</translation>
    </message>
    <message>
        <source>every command: print nothing on standard output when it succeeds (errors still go to standard error).</source>
        <translation>jeder Befehl: bei Erfolg nichts auf der Standardausgabe ausgeben (Fehler gehen weiter auf die Standardfehlerausgabe).</translation>
    </message>
    <message>
        <source>write: send one file or set to every station named.</source>
        <translation>write: eine Datei oder einen Satz an jede genannte Station senden.</translation>
    </message>
    <message>
        <source>log: only entries from this day or moment on (UTC).</source>
        <translation>log: nur Einträge ab diesem Tag oder Zeitpunkt (UTC).</translation>
    </message>
    <message>
        <source>check: compare with DIR/NAME.NUI instead of the set last written.</source>
        <translation>check: mit DIR/NAME.NUI vergleichen statt mit dem zuletzt gesendeten Satz.</translation>
    </message>
    <message>
        <source>decode a parameter file or a set of the logbook</source>
        <translation>eine Parameterdatei oder einen Satz des Logbuchs entschlüsseln</translation>
    </message>
    <message>
        <source>read the stations and compare with what was last written to them (or DIR/NAME.NUI); exit status as a monitoring plugin: 0 same, 1 differs, 2 unreachable, 3 unknown</source>
        <translation>die Stationen lesen und mit dem vergleichen, was zuletzt an sie gesendet wurde (oder mit DIR/NAME.NUI); Rückgabewert wie bei einem Überwachungs-Plugin: 0 gleich, 1 verschieden, 2 nicht erreichbar, 3 unbekannt</translation>
    </message>
    <message>
        <source>-o wants a file or a folder</source>
        <translation>-o braucht eine Datei oder einen Ordner</translation>
    </message>
    <message>
        <source>Nothing was sent.</source>
        <translation>Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>--against wants a folder, and %1 is none</source>
        <translation>--against braucht einen Ordner, und %1 ist keiner</translation>
    </message>
    <message>
        <source>no %1</source>
        <translation>kein %1</translation>
    </message>
    <message>
        <source>%1 is one set for %2 stations: give --same-set to send it to each, or a folder with a NAME.NUI for each station</source>
        <translation>%1 ist ein Satz für %2 Stationen: --same-set angeben, um ihn jeder zu senden, oder einen Ordner mit einer NAME.NUI für jede Station</translation>
    </message>
    <message>
        <source>read the device&apos;s parameter set; print its fields, save its 51 bytes (-o -: to standard output), or both; from several stations at once into the logbook, and into DIR/NAME.NUI</source>
        <translation>den Parametersatz des Geräts lesen; seine Felder ausgeben, seine 51 Bytes speichern (-o -: in die Standardausgabe) oder beides; von mehreren Stationen zugleich ins Logbuch und nach DIR/NAME.NUI</translation>
    </message>
    <message>
        <source>
A file named - is standard input (standard output for read -o).
Exit status: 0 done; 1 the device or the link failed, or diff found differences;
2 usage or file error; 130 stopped by Ctrl+C; 143 or 129 ended by SIGTERM or SIGHUP
(after the command had finished). check: 0 all same, 1 a station differs,
2 a station unreachable, 3 the check could not run.
Field names and values: man nuvctl.

</source>
        <translation>
Eine Datei namens - ist die Standardeingabe (bei read -o die Standardausgabe).
Rückgabewert: 0 erledigt; 1 Gerät oder Verbindung fehlgeschlagen, oder diff fand Unterschiede;
2 Aufruf- oder Dateifehler; 130 mit Strg+C abgebrochen; 143 oder 129 durch SIGTERM oder SIGHUP beendet
(nachdem der Befehl fertig war). check: 0 alle gleich, 1 eine Station weicht ab,
2 eine Station nicht erreichbar, 3 die Prüfung konnte nicht laufen.
Feldnamen und Werte: man nuvctl.

</translation>
    </message>
    <message>
        <source>-o - takes the 51 bytes of one station: several stations go into the logbook, or into a folder with -o DIR</source>
        <translation>-o - nimmt die 51 Bytes einer Station: mehrere Stationen gehen ins Logbuch oder mit -o DIR in einen Ordner</translation>
    </message>
    <message>
        <source>log: only entries before this moment, or up to the end of this day (UTC).</source>
        <translation>log: nur Einträge vor diesem Zeitpunkt oder bis zum Ende dieses Tages (UTC).</translation>
    </message>
    <message>
        <source>log: only entries of this kind: read, write or clock (more than once for several).</source>
        <translation>log: nur Einträge dieser Art: read, write oder clock (mehrfach für mehrere).</translation>
    </message>
    <message>
        <source>log: only what changed a station: no reads that found it unchanged, no failed reads.</source>
        <translation>log: nur, was eine Station änderte: keine Lesevorgänge, die sie unverändert fanden, keine fehlgeschlagenen.</translation>
    </message>
    <message>
        <source>log: every read a line of its own, instead of unchanged reads folded into one.</source>
        <translation>log: jeder Lesevorgang in einer eigenen Zeile, statt unveränderte in einer zusammengefasst.</translation>
    </message>
    <message>
        <source>log: only the newest N lines.</source>
        <translation>log: nur die neuesten N Zeilen.</translation>
    </message>
    <message>
        <source>log: the fields that changed with their values, old -&gt; new.</source>
        <translation>log: die geänderten Felder mit ihren Werten, alt -&gt; neu.</translation>
    </message>
    <message>
        <source>--%1 wants a day YYYY-MM-DD or a moment YYYY-MM-DDTHH:MM:SS, not &apos;%2&apos;</source>
        <translation>--%1 erwartet einen Tag JJJJ-MM-TT oder einen Zeitpunkt JJJJ-MM-TTTHH:MM:SS, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--kind wants read, write or clock, not &apos;%1&apos;</source>
        <translation>--kind erwartet read, write oder clock, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--changes and --all-reads exclude each other</source>
        <translation>--changes und --all-reads schließen einander aus</translation>
    </message>
    <message>
        <source>-n wants a number of lines, not &apos;%1&apos;</source>
        <translation>-n erwartet eine Anzahl Zeilen, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>list the logbook newest first, one line an entry, with its index NAME@-N and the fields that changed; reads that found the station unchanged folded into one line; only the stations named, only from DATE on</source>
        <translation>das Logbuch auflisten, das Neueste zuerst, eine Zeile je Eintrag, mit seinem Index NAME@-N und den geänderten Feldern; Lesevorgänge, die die Station unverändert fanden, in einer Zeile zusammengefasst; nur die genannten Stationen, nur ab DATUM</translation>
    </message>
    <message>
        <source>stations add: the station&apos;s note.</source>
        <translation>stations add: die Notiz der Station.</translation>
    </message>
    <message>
        <source>list the station book: name, port and note, one station a line; add a station, remove one or rename one (a name with spaces in quotes: &quot;Nord Hütte&quot;)</source>
        <translation>das Stationsbuch auflisten: Name, Port und Notiz, eine Station pro Zeile; eine Station hinzufügen, entfernen oder umbenennen (ein Name mit Leerzeichen in Anführungszeichen: &quot;Nord Hütte&quot;)</translation>
    </message>
    <message>
        <source>every command: the logbook to use, a file or a PostgreSQL server postgresql://USER@HOST:PORT/DB (default: NUV_LOGBOOK, else the settings&apos; logbook=, else this user&apos;s file).</source>
        <translation>jeder Befehl: das zu verwendende Logbuch, eine Datei oder ein PostgreSQL-Server postgresql://BENUTZER@HOST:PORT/DB (Vorgabe: NUV_LOGBOOK, sonst logbook= der Einstellungen, sonst die Datei dieses Benutzers).</translation>
    </message>
    <message>
        <source>restore: the set of the logbook to go back to: latest, written, -N or YYYY-MM-DD (default: written, the set last written).</source>
        <translation>restore: der Satz des Logbuchs, zu dem zurückgekehrt wird: latest, written, -N oder JJJJ-MM-TT (Standard: written, der zuletzt geschriebene Satz).</translation>
    </message>
    <message>
        <source>restore, undo: send without asking (needed where there is no terminal to ask on).</source>
        <translation>restore, undo: senden, ohne zu fragen (nötig, wo kein Terminal zum Fragen da ist).</translation>
    </message>
    <message>
        <source>write, restore, undo: send a set the NUV cannot take (a field outside its limits).</source>
        <translation>write, restore, undo: einen Satz senden, den das NUV nicht annehmen kann (ein Feld außerhalb seiner Grenzen).</translation>
    </message>
    <message>
        <source>write a 51-byte parameter file or a set of the logbook to the device(s) and check the echo; from DIR, each station its own DIR/NAME.NUI; a set the NUV cannot take only with --force</source>
        <translation>eine 51 Byte lange Parameterdatei oder einen Satz des Logbuchs an das Gerät bzw. die Geräte schreiben und das Echo prüfen; aus DIR jede Station ihre eigene DIR/NAME.NUI; einen Satz, den das NUV nicht annehmen kann, nur mit --force</translation>
    </message>
    <message>
        <source>put back the set the station should hold, its last successful write (NAME@written), or the logbook&apos;s set of WHEN; reads it first, shows the fields that would change and asks (--yes: without asking)</source>
        <translation>den Satz zurückschreiben, den die Station haben sollte, ihr letztes erfolgreiches Schreiben (NAME@written), oder den Satz des Logbuchs von WHEN; liest sie zuerst, zeigt die Felder, die sich ändern würden, und fragt (--yes: ohne zu fragen)</translation>
    </message>
    <message>
        <source>put back what the station held before its last write; reads it first, shows the fields that would change and asks (--yes: without asking)</source>
        <translation>zurückschreiben, was die Station vor ihrem letzten Schreiben hatte; liest sie zuerst, zeigt die Felder, die sich ändern würden, und fragt (--yes: ohne zu fragen)</translation>
    </message>
    <message>
        <source>[y/N]</source>
        <translation>[j/N]</translation>
    </message>
    <message>
        <source>y</source>
        <translation>j</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>%1 takes a station of the book, not a port: &apos;%2&apos;</source>
        <translation>%1 nimmt eine Station des Buchs, keinen Port: &apos;%2&apos;</translation>
    </message>
</context>
<context>
    <name>OpenFailureAdvice</name>
    <message>
        <source>process %1</source>
        <translation>Prozess %1</translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (Prozess %2)</translation>
    </message>
    <message>
        <source>Ask the administrator for read and write access to %1.</source>
        <translation>Bitten Sie die Administration um Lese- und Schreibzugriff auf %1.</translation>
    </message>
    <message>
        <source>Only members of the group &quot;%1&quot; may use %2: run &quot;sudo adduser %3 %1&quot;, then log out and in again.</source>
        <translation>Nur Mitglieder der Gruppe &quot;%1&quot; dürfen %2 benutzen: Führen Sie &quot;sudo adduser %3 %1&quot; aus, dann ab- und wieder anmelden.</translation>
    </message>
    <message>
        <source>Another program is using %1: close it there first.</source>
        <translation>Ein anderes Programm benutzt %1: Schließen Sie es dort zuerst.</translation>
    </message>
    <message>
        <source>%1 is in use by %2: close it there first.</source>
        <translation>%1 wird von %2 benutzt: Schließen Sie es dort zuerst.</translation>
    </message>
    <message>
        <source>%1 is not there: the adapter was unplugged, or the port does not exist. Plug it in or choose another port.</source>
        <translation>%1 ist nicht vorhanden: Der Adapter wurde abgezogen, oder den Port gibt es nicht. Stecken Sie ihn ein oder wählen Sie einen anderen Port.</translation>
    </message>
    <message>
        <source>The host name %1 cannot be resolved: check its spelling, or use the server&apos;s IP address.</source>
        <translation>Der Hostname %1 lässt sich nicht auflösen: Prüfen Sie die Schreibweise, oder verwenden Sie die IP-Adresse des Servers.</translation>
    </message>
    <message>
        <source>Nothing listens at %1: is the serial server on, and is the port number right?</source>
        <translation>An %1 lauscht nichts: Ist der serielle Server an, und stimmt die Portnummer?</translation>
    </message>
    <message>
        <source>%1 gave no answer within a few seconds: check the network and any firewall between here and the server.</source>
        <translation>%1 antwortete nicht innerhalb weniger Sekunden: Prüfen Sie das Netzwerk und jede Firewall zwischen hier und dem Server.</translation>
    </message>
    <message>
        <source>The server at %1 refused the line settings (9600 baud, 8 data bits, no parity, 1 stop bit, no flow control): check the port&apos;s settings on the server.</source>
        <translation>Der Server an %1 lehnte die Leitungseinstellungen ab (9600 Baud, 8 Datenbits, keine Parität, 1 Stoppbit, keine Flusssteuerung): Prüfen Sie die Einstellungen des Ports auf dem Server.</translation>
    </message>
    <message>
        <source>The name server did not answer for %1: check the network and the name server settings, or use the server&apos;s IP address.</source>
        <translation>Der Nameserver antwortete nicht für %1: Prüfen Sie das Netzwerk und die Einstellungen des Nameservers, oder verwenden Sie die IP-Adresse des Servers.</translation>
    </message>
    <message>
        <source>The server at %1 ended the connection at once: another program, here or on another computer, is using the port (ser2net refuses a second client when kickolduser is false). Try again when it is done.</source>
        <translation>Der Server an %1 beendete die Verbindung sofort: Ein anderes Programm, hier oder auf einem anderen Rechner, benutzt den Port (ser2net weist einen zweiten Client ab, wenn kickolduser false ist). Versuchen Sie es wieder, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>The server at %1 does not speak RFC 2217: if it is a raw TCP port (socat, ser2net&apos;s tcp accepter), name it socket://%1.</source>
        <translation>Der Server an %1 spricht kein RFC 2217: Ist es ein reiner TCP-Port (socat, der tcp-Accepter von ser2net), geben Sie ihn als socket://%1 an.</translation>
    </message>
    <message>
        <source>The server at %1 refuses binary transfers, without which bytes of the parameter set are changed on the way: set the port up for RFC 2217 on the server (ser2net: telnet(rfc2217)), or use a raw TCP port, socket://HOST:PORT.</source>
        <translation>Der Server an %1 lehnt binäre Übertragung ab, ohne die Bytes des Parametersatzes unterwegs verändert werden: Richten Sie den Port auf dem Server für RFC 2217 ein (ser2net: telnet(rfc2217)), oder verwenden Sie einen reinen TCP-Port, socket://HOST:PORT.</translation>
    </message>
    <message>
        <source>%1 sent what no serial device server sends: check that this is the serial port&apos;s address and port number, not another service&apos;s.</source>
        <translation>%1 sandte, was kein serieller Geräteserver sendet: Prüfen Sie, ob Adresse und Portnummer die des seriellen Ports sind und nicht die eines anderen Dienstes.</translation>
    </message>
    <message>
        <source>%1 is already open in this program as %2: the two names stand for one port.</source>
        <translation>%1 ist in diesem Programm schon als %2 geöffnet: Beide Namen stehen für denselben Port.</translation>
    </message>
    <message>
        <source>The server at %1 does not speak RFC 2217, or the network link is down: a raw TCP port (socat, ser2net&apos;s tcp accepter) answers nothing to Telnet. &quot;nc -v %2 %3&quot; tells: it connects to a raw port and shows nothing, an RFC 2217 server shows some bytes at once, and without a link it does not connect. A raw port is named socket://%1.</source>
        <translation>Der Server unter %1 spricht kein RFC 2217, oder die Netzverbindung ist unterbrochen: Ein roher TCP-Port (socat, der tcp-Accepter von ser2net) antwortet nicht auf Telnet. &quot;nc -v %2 %3&quot; zeigt es: Mit einem rohen Port verbindet es sich und zeigt nichts, ein RFC-2217-Server zeigt sofort einige Bytes, und ohne Verbindung kommt es nicht zustande. Ein roher Port heißt socket://%1.</translation>
    </message>
    <message>
        <source>The server at %1 speaks Telnet, as an RFC 2217 server (ser2net&apos;s telnet(rfc2217) accepter) does: name it rfc2217://%1.</source>
        <translation>Der Server unter %1 spricht Telnet, wie es ein RFC-2217-Server (der telnet(rfc2217)-Accepter von ser2net) tut: Geben Sie ihn als rfc2217://%1 an.</translation>
    </message>
</context>
<context>
    <name>ParameterFields</name>
    <message>
        <source>Absolute value</source>
        <translation>Absolutwert</translation>
    </message>
    <message>
        <source>Relative value</source>
        <translation>Relativwert</translation>
    </message>
    <message>
        <source>Absolute + relative values</source>
        <translation>Absolut- + Relativwerte</translation>
    </message>
    <message>
        <source>Absolute + relative values + K-index</source>
        <translation>Absolut- + Relativwerte + K-Index</translation>
    </message>
</context>
<context>
    <name>ParameterReport</name>
    <message>
        <source>byte %1</source>
        <translation>Byte %1</translation>
    </message>
    <message>
        <source>no such format</source>
        <translation>kein solches Format</translation>
    </message>
</context>
<context>
    <name>PcClockState</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 µs</source>
        <translation>%1 µs</translation>
    </message>
    <message>
        <source>The state of this PC&apos;s clock cannot be read (%1), so it may be wrong.</source>
        <translation>Der Zustand der Uhr dieses PCs lässt sich nicht lesen (%1); sie kann also falsch gehen.</translation>
    </message>
    <message>
        <source>This PC&apos;s clock is not synchronised with a time server; the system estimates its error at %1.</source>
        <translation>Die Uhr dieses PCs ist nicht mit einem Zeitserver synchronisiert; das System schätzt ihren Fehler auf %1.</translation>
    </message>
    <message>
        <source>This PC&apos;s clock may be off by %1 (the system&apos;s estimate; more than %2 is too much).</source>
        <translation>Die Uhr dieses PCs kann um %1 falsch gehen (Schätzung des Systems; mehr als %2 ist zu viel).</translation>
    </message>
</context>
<context>
    <name>PortChoice</name>
    <message>
        <source>Select COM-port where NUV is connected...</source>
        <translation>COM-Port wählen, an dem das NUV angeschlossen ist...</translation>
    </message>
    <message>
        <source>COM port</source>
        <translation>COM-Port</translation>
    </message>
    <message>
        <source>Some of the station book is not used (it stays in the file as written):
%1</source>
        <translation>Einiges im Stationsbuch wird nicht verwendet (es bleibt in der Datei, wie es geschrieben ist):
%1</translation>
    </message>
    <message>
        <source>The window&apos;s settings file cannot be used, so no choice of port is remembered:
%1</source>
        <translation>Die Einstellungsdatei des Fensters kann nicht verwendet werden, daher wird keine Portwahl gemerkt:
%1</translation>
    </message>
</context>
<context>
    <name>PortLikeName</name>
    <message>
        <source>a port is a path (/dev/ttyUSB0), a device&apos;s name (ttyUSB0), socket://HOST:PORT or rfc2217://HOST:PORT</source>
        <translation>ein Port ist ein Pfad (/dev/ttyUSB0), der Name eines Geräts (ttyUSB0), socket://HOST:PORT oder rfc2217://HOST:PORT</translation>
    </message>
</context>
<context>
    <name>PortName</name>
    <message>
        <source>unknown kind of port &apos;%1://&apos;: use socket://HOST:PORT (raw TCP) or rfc2217://HOST:PORT (Telnet with RFC 2217)</source>
        <translation>unbekannte Art von Port &apos;%1://&apos;: Verwenden Sie socket://HOST:PORT (rohes TCP) oder rfc2217://HOST:PORT (Telnet mit RFC 2217)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no port number: use %2://HOST:PORT</source>
        <translation>&apos;%1&apos; hat keine Portnummer: Verwenden Sie %2://HOST:PORT</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a port number from 1 to 65535 in &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist keine Portnummer von 1 bis 65535 in &apos;%2&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv6 address in brackets in &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist keine IPv6-Adresse in Klammern in &apos;%2&apos;</translation>
    </message>
    <message>
        <source>an IPv6 address goes in brackets: %1://[%2]:%3</source>
        <translation>eine IPv6-Adresse steht in Klammern: %1://[%2]:%3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a host name or an IPv4 address in &apos;%2&apos;</source>
        <translation>&apos;%1&apos; ist weder ein Hostname noch eine IPv4-Adresse in &apos;%2&apos;</translation>
    </message>
    <message>
        <source>the port name &apos;%1&apos; has blanks at its start or end: give the name without them</source>
        <translation>der Portname &apos;%1&apos; hat Leerzeichen am Anfang oder Ende: Geben Sie den Namen ohne sie an</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv4 address in &apos;%2&apos;: write it as four numbers from 0 to 255, such as 192.168.1.20</source>
        <translation>&apos;%1&apos; ist keine IPv4-Adresse in &apos;%2&apos;: Schreiben Sie sie als vier Zahlen von 0 bis 255, etwa 192.168.1.20</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>not a regular file but a named pipe</source>
        <translation>keine gewöhnliche Datei, sondern eine benannte Pipe</translation>
    </message>
    <message>
        <source>not a regular file but a device</source>
        <translation>keine gewöhnliche Datei, sondern ein Gerät</translation>
    </message>
    <message>
        <source>not a regular file but a folder</source>
        <translation>keine gewöhnliche Datei, sondern ein Ordner</translation>
    </message>
    <message>
        <source>not a regular file but a socket</source>
        <translation>keine gewöhnliche Datei, sondern ein Socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>larger than %1 MiB, so not a file of this program</source>
        <translation>größer als %1 MiB, also keine Datei dieses Programms</translation>
    </message>
    <message>
        <source>it was removed since it was read</source>
        <translation>sie wurde entfernt, seit sie gelesen wurde</translation>
    </message>
    <message>
        <source>it was made since this program looked</source>
        <translation>sie wurde angelegt, seit dieses Programm nachgesehen hat</translation>
    </message>
    <message>
        <source>it was changed since it was read</source>
        <translation>sie wurde geändert, seit sie gelesen wurde</translation>
    </message>
    <message>
        <source>a symbolic link to nothing (%1)</source>
        <translation>ein symbolischer Link ins Leere (%1)</translation>
    </message>
    <message>
        <source>another program keeps saving it</source>
        <translation>ein anderes Programm speichert sie gerade und hört nicht auf</translation>
    </message>
</context>
<context>
    <name>Resource</name>
    <message>
        <source>Save NUV parameter set </source>
        <translation>NUV-Parametersatz speichern </translation>
    </message>
    <message>
        <source>The program closes when the transfer to the NUV has ended; stopping now would leave the device half-done.</source>
        <translation>Das Programm schließt, wenn die Übertragung zum NUV beendet ist; ein Abbruch jetzt ließe das Gerät halb eingerichtet zurück.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>The help file %1 was not found beside the program or in its data folder</source>
        <translation>Die Hilfedatei %1 wurde weder neben dem Programm noch in seinem Datenordner gefunden</translation>
    </message>
    <message>
        <source>No web browser could open the help file %1</source>
        <translation>Kein Webbrowser konnte die Hilfedatei %1 öffnen</translation>
    </message>
    <message>
        <source>NUV parameter files [*.nui] (*.NUI)</source>
        <translation>NUV-Parameterdateien [*.nui] (*.NUI)</translation>
    </message>
    <message>
        <source>all files [*.*] (*)</source>
        <translation>alle Dateien [*.*] (*)</translation>
    </message>
    <message>
        <source>all Files [*.*] (*)</source>
        <translation>Alle Dateien [*.*] (*)</translation>
    </message>
    <message>
        <source>NUV_Ini V2.0 (02/2010)</source>
        <translation>NUV_Ini V2.0 (02/2010)</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler!</translation>
    </message>
    <message>
        <source>NUV</source>
        <translation>NUV</translation>
    </message>
    <message>
        <source>NUV does not respond!</source>
        <translation>NUV antwortet nicht!</translation>
    </message>
    <message>
        <source>Parameter read successful...</source>
        <translation>Parameter erfolgreich gelesen...</translation>
    </message>
    <message>
        <source>Error while reading parameter set!</source>
        <translation>Fehler beim Lesen des Parametersatzes!</translation>
    </message>
    <message>
        <source>Parameter write successful...</source>
        <translation>Parameter erfolgreich geschrieben...</translation>
    </message>
    <message>
        <source>Error while writing parameter set!</source>
        <translation>Fehler beim Schreiben des Parametersatzes!</translation>
    </message>
    <message>
        <source>Error while saving parameter set!</source>
        <translation>Fehler beim Speichern des Parametersatzes!</translation>
    </message>
    <message>
        <source>Error while loading parameter set!</source>
        <translation>Fehler beim Laden des Parametersatzes!</translation>
    </message>
    <message>
        <source>The program ends when the transfer to the NUV has ended; stopping now would leave the device half-done.</source>
        <translation>Das Programm endet, wenn die Übertragung zum NUV beendet ist; ein Abbruch jetzt ließe das Gerät halb eingerichtet zurück.</translation>
    </message>
    <message>
        <source>Read stopped; nothing was changed.</source>
        <translation>Lesen abgebrochen; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Write stopped: the NUV now holds a partial parameter set. Write the whole set again.</source>
        <translation>Schreiben abgebrochen: Das NUV hat jetzt nur einen Teil des Parametersatzes. Senden Sie den ganzen Satz noch einmal.</translation>
    </message>
    <message>
        <source>Clock setting stopped; set the clock again.</source>
        <translation>Stellen der Uhr abgebrochen; stellen Sie die Uhr noch einmal.</translation>
    </message>
    <message>
        <source>Read stopped before anything was sent; nothing was changed.</source>
        <translation>Lesen abgebrochen, bevor etwas gesendet wurde; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Write stopped before anything was sent; the NUV is unchanged.</source>
        <translation>Schreiben abgebrochen, bevor etwas gesendet wurde; das NUV ist unverändert.</translation>
    </message>
    <message>
        <source>Clock setting stopped before anything was sent; the NUV is unchanged.</source>
        <translation>Stellen der Uhr abgebrochen, bevor etwas gesendet wurde; das NUV ist unverändert.</translation>
    </message>
    <message>
        <source>nuv_ini_help.html</source>
        <translation>nuv_ini_help_de.html</translation>
    </message>
</context>
<context>
    <name>RestoreCommands</name>
    <message>
        <source>written</source>
        <translation>geschrieben</translation>
    </message>
    <message>
        <source>read</source>
        <translation>gelesen</translation>
    </message>
    <message>
        <source>%1 on %2 by %3@%4 (%5), entry %6</source>
        <translation>%1 am %2 von %3@%4 (%5), Eintrag %6</translation>
    </message>
    <message>
        <source>%1: the set %2, %3.</source>
        <translation>%1: der Satz %2, %3.</translation>
    </message>
    <message>
        <source>%1: the set it should hold, %2.</source>
        <translation>%1: der Satz, den sie haben sollte, %2.</translation>
    </message>
    <message>
        <source>%1: the set it held before its last write (%2), %3.</source>
        <translation>%1: der Satz, den sie vor ihrem letzten Schreiben (%2) hatte, %3.</translation>
    </message>
    <message>
        <source>%1 could not be read, so nothing was sent.</source>
        <translation>%1 konnte nicht gelesen werden, daher wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>%1 was on %2 then; its port is %3 now.</source>
        <translation>%1 war damals an %2; ihr Port ist jetzt %3.</translation>
    </message>
    <message>
        <source>%1 holds that set already; nothing was sent.</source>
        <translation>%1 hat diesen Satz schon; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Send it to %1?</source>
        <translation>An %1 senden?</translation>
    </message>
    <message>
        <source>%1 sends only when told to: give --yes to send without being asked. Nothing was sent.</source>
        <translation>%1 sendet nur auf Anweisung: Geben Sie --yes an, um ohne Rückfrage zu senden. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Nothing was sent.</source>
        <translation>Es wurde nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>SendableSet</name>
    <message>
        <source>The NUV cannot take the set for %1; nothing was sent:</source>
        <translation>Das NUV kann den Satz für %1 nicht annehmen; es wurde nichts gesendet:</translation>
    </message>
    <message>
        <source>Give --force to send it anyway.</source>
        <translation>Geben Sie --force an, um ihn trotzdem zu senden.</translation>
    </message>
</context>
<context>
    <name>SetReference</name>
    <message>
        <source>&apos;%1&apos; is not a station&apos;s name</source>
        <translation>&apos;%1&apos; ist kein Stationsname</translation>
    </message>
    <message>
        <source>%1: no logbook goes back that far</source>
        <translation>%1: So weit reicht kein Logbuch zurück</translation>
    </message>
    <message>
        <source>%1: %2 is not a day of the calendar</source>
        <translation>%1: %2 ist kein Tag des Kalenders</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a set of the logbook: write NAME@latest, NAME@written, NAME@-N or NAME@YYYY-MM-DD</source>
        <translation>&apos;%1&apos; ist kein Satz des Logbuchs: schreiben Sie NAME@latest, NAME@written, NAME@-N oder NAME@JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>%1: after the @ comes latest, written, -N or a date YYYY-MM-DD</source>
        <translation>%1: Nach dem @ folgt latest, written, -N oder ein Datum JJJJ-MM-TT</translation>
    </message>
</context>
<context>
    <name>StandardStreams</name>
    <message>
        <source>the output could not be written</source>
        <translation>die Ausgabe konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not valid text in the character encoding of this system, so it would name another file: rename the file, or give the name in that encoding</source>
        <translation>&apos;%1&apos; ist kein gültiger Text in der Zeichenkodierung dieses Systems und würde daher eine andere Datei bezeichnen: Benennen Sie die Datei um oder geben Sie den Namen in dieser Kodierung an</translation>
    </message>
</context>
<context>
    <name>StationBook</name>
    <message>
        <source>station &quot;%1&quot; is already named on line %2</source>
        <translation>Station &quot;%1&quot; ist schon in Zeile %2 benannt</translation>
    </message>
    <message>
        <source>a line outside a station&apos;s section</source>
        <translation>eine Zeile außerhalb des Abschnitts einer Station</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot; (port and note are known)</source>
        <translation>unbekannter Schlüssel &quot;%1&quot; (bekannt sind port und note)</translation>
    </message>
    <message>
        <source>a station needs a name</source>
        <translation>eine Station braucht einen Namen</translation>
    </message>
    <message>
        <source>a station&apos;s name has at most 40 characters</source>
        <translation>der Name einer Station hat höchstens 40 Zeichen</translation>
    </message>
    <message>
        <source>a port or note is one line</source>
        <translation>ein Port oder eine Notiz ist eine Zeile</translation>
    </message>
    <message>
        <source>%1: %2; it is left alone and no station is read</source>
        <translation>%1: %2; sie bleibt unberührt, und keine Station wird gelesen</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>station &quot;%1&quot; has no port; it is not used</source>
        <translation>Station &quot;%1&quot; hat keinen Port; sie wird nicht verwendet</translation>
    </message>
    <message>
        <source>%1; its section is not used</source>
        <translation>%1; ihr Abschnitt wird nicht verwendet</translation>
    </message>
    <message>
        <source>%1 is already given on line %2; this line is not used</source>
        <translation>%1 steht schon in Zeile %2; diese Zeile wird nicht verwendet</translation>
    </message>
    <message>
        <source>%1: %2; it is not written</source>
        <translation>%1: %2; sie wird nicht geschrieben</translation>
    </message>
    <message>
        <source>%1: the folder %2 cannot be made</source>
        <translation>%1: der Ordner %2 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no port, and the station book %2 cannot be read: %3</source>
        <translation>&apos;%1&apos; ist kein Port, und das Stationsbuch %2 kann nicht gelesen werden: %3</translation>
    </message>
    <message>
        <source>station &apos;%1&apos; in %2 cannot be used (%3)</source>
        <translation>Station &apos;%1&apos; in %2 kann nicht verwendet werden (%3)</translation>
    </message>
    <message>
        <source>no station or port named &apos;%1&apos; (the stations are in %2; %3)</source>
        <translation>keine Station und kein Port namens &apos;%1&apos; (die Stationen stehen in %2; %3)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; would be taken for a station&apos;s name: %2</source>
        <translation>&quot;%1&quot; würde für den Namen einer Station gehalten: %2</translation>
    </message>
    <message>
        <source>a station&apos;s name takes letters, digits, single spaces, - _ and . (not first), not “%1”</source>
        <translation>der Name einer Station besteht aus Buchstaben, Ziffern, einzelnen Leerzeichen, - _ und . (nicht zuerst), nicht „%1“</translation>
    </message>
    <message>
        <source>station “%1” needs a port</source>
        <translation>Station „%1“ braucht einen Port</translation>
    </message>
    <message>
        <source>there is a station “%1” already</source>
        <translation>es gibt schon eine Station „%1“</translation>
    </message>
</context>
<context>
    <name>StationTableDelegate</name>
    <message>
        <source>Network port…</source>
        <translation>Netzwerkport…</translation>
    </message>
</context>
<context>
    <name>StationUse</name>
    <message>
        <source>%1 is in use by another PC of the team</source>
        <translation>%1 wird von einem anderen PC des Teams benutzt</translation>
    </message>
    <message>
        <source>%1 on %2 since %3</source>
        <translation>%1 auf %2 seit %3</translation>
    </message>
    <message>
        <source>%1 is in use by %2</source>
        <translation>%1 wird benutzt von %2</translation>
    </message>
</context>
<context>
    <name>StationsCommand</name>
    <message>
        <source>--note goes with stations add</source>
        <translation>--note gehört zu stations add</translation>
    </message>
    <message>
        <source>usage: nuvctl stations add NAME PORT [--note TEXT] | remove NAME | rename OLD NEW (a name with spaces in quotes)</source>
        <translation>Aufruf: nuvctl stations add NAME PORT [--note TEXT] | remove NAME | rename ALT NEU (ein Name mit Leerzeichen in Anführungszeichen)</translation>
    </message>
    <message>
        <source>unknown stations command &apos;%1&apos;: add, remove or rename</source>
        <translation>unbekannter stations-Befehl &apos;%1&apos;: add, remove oder rename</translation>
    </message>
    <message>
        <source>the station book could not be saved: %1</source>
        <translation>das Stationsbuch konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>the station book %1 kept changing while it was being saved; nothing was saved</source>
        <translation>das Stationsbuch %1 änderte sich immer wieder, während es gespeichert wurde; nichts wurde gespeichert</translation>
    </message>
    <message>
        <source>the station book has no station “%1” (%2)</source>
        <translation>das Stationsbuch hat keine Station „%1“ (%2)</translation>
    </message>
</context>
<context>
    <name>StationsDialog</name>
    <message>
        <source>Stations</source>
        <translation>Stationen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Bezeichnung</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Anschluss</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Not shown here, and kept in the file as written:
%1</source>
        <translation>Hier nicht gezeigt und in der Datei belassen, wie es geschrieben ist:
%1</translation>
    </message>
    <message>
        <source>The stations could not be saved: %1</source>
        <translation>Die Stationen konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>%1 was changed since this dialog read it (by another window, nuvctl or an editor). Saving now would undo that change.

Read it again? Your changes are kept and shown on top of it; nothing is saved until you press Save again.</source>
        <translation>%1 wurde geändert, seit dieser Dialog es gelesen hat (von einem anderen Fenster, nuvctl oder einem Editor). Jetzt zu speichern würde diese Änderung rückgängig machen.

Neu lesen? Ihre Änderungen bleiben erhalten und werden darüber gezeigt; gespeichert wird erst, wenn Sie wieder auf Speichern drücken.</translation>
    </message>
    <message>
        <source>Nothing was saved: %1 was changed since this dialog read it.</source>
        <translation>Nichts wurde gespeichert: %1 wurde geändert, seit dieser Dialog es gelesen hat.</translation>
    </message>
    <message>
        <source>The book was read again: your changes are shown on top of what it holds now. Save saves them.</source>
        <translation>Das Buch wurde neu gelesen: Ihre Änderungen werden über seinem jetzigen Inhalt gezeigt. Speichern speichert sie.</translation>
    </message>
    <message>
        <source>A name for each NUV&apos;s port: a device, a path, %1 or %2. The window and nuvctl share these stations.</source>
        <translation>Ein Name für den Port jedes NUV: ein Gerät, ein Pfad, %1 oder %2. Das Fenster und nuvctl teilen sich diese Stationen.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>NUV - geomagnetic monitoring station

Three sensors (X, Y, Z) measure the earth&apos;s magnetic
field in nT. NUV shows the values, computes the K-index
and raises an alarm above a chosen K; its data go out
on RS-232.

NUV_Ini sets the station&apos;s date and time and reads,
edits, sends and stores its parameter set.

Contact and documentation:
Help &gt; NUV_Ini... and Help &gt; NUV...</source>
        <translation>NUV - geomagnetische Messstation

Drei Sensoren (X, Y, Z) messen das Erdmagnetfeld
in nT. NUV zeigt die Werte an, berechnet den K-Index
und löst oberhalb eines gewählten K einen Alarm aus;
seine Daten gehen über RS-232 hinaus.

NUV_Ini setzt Datum und Uhrzeit der Station und liest,
bearbeitet, sendet und speichert ihren Parametersatz.

Kontakt und Dokumentation:
Hilfe &gt; NUV_Ini... und Hilfe &gt; NUV...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Date and time setup</source>
        <translation>Datum und Uhrzeit einstellen</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Select current date...</source>
        <translation>Aktuelles Datum wählen...</translation>
    </message>
    <message>
        <source>Send date to NUV</source>
        <translation>Datum zum NUV senden</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Uhrzeit:</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Select current time in UTC...</source>
        <translation>Aktuelle Uhrzeit in UTC wählen...</translation>
    </message>
    <message>
        <source>Send time to NUV</source>
        <translation>Uhrzeit zum NUV senden</translation>
    </message>
    <message>
        <source>COM - Port selection</source>
        <translation>COM - Portauswahl</translation>
    </message>
    <message>
        <source>Transfer progress</source>
        <translation>Übertragungsfortschritt</translation>
    </message>
    <message>
        <source>NUV-parameters</source>
        <translation>NUV-Parameter</translation>
    </message>
    <message>
        <source>Global parameters </source>
        <translation>Allgemeine Parameter </translation>
    </message>
    <message>
        <source>Permanent display light?</source>
        <translation>Displaybeleuchtung ständig an?</translation>
    </message>
    <message>
        <source>Display light is switched on permanently. Otherwise keypress switches on for 6s.</source>
        <translation>Die Displaybeleuchtung ist ständig an. Sonst schaltet ein Tastendruck sie für 6 s ein.</translation>
    </message>
    <message>
        <source>Activate digital input?</source>
        <translation>Digitaleingang aktivieren?</translation>
    </message>
    <message>
        <source>If a voltage (+5..+13.8V) is applied to the digital input measurement is frozen.</source>
        <translation>Liegt am Digitaleingang eine Spannung (+5..+13,8 V) an, wird die Messung angehalten.</translation>
    </message>
    <message>
        <source>Date and time on RS232?</source>
        <translation>Datum und Uhrzeit auf RS232?</translation>
    </message>
    <message>
        <source>A timestamp will be send with every data packet. Recommended: YES</source>
        <translation>Mit jedem Datenpaket wird ein Zeitstempel gesendet. Empfohlen: JA</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Output interval [s]:</source>
        <translation>Ausgabeintervall [s]:</translation>
    </message>
    <message>
        <source>Delay between data packets [s]. Recommended: 10s</source>
        <translation>Abstand zwischen Datenpaketen [s]. Empfohlen: 10 s</translation>
    </message>
    <message>
        <source>RS232 Mode:</source>
        <translation>RS232-Modus:</translation>
    </message>
    <message>
        <source>Select the desired data format on RS232.</source>
        <translation>Gewünschtes Datenformat auf RS232 wählen.</translation>
    </message>
    <message>
        <source>Sensors</source>
        <translation>Sensoren</translation>
    </message>
    <message>
        <source>X-Sensor:</source>
        <translation>X-Sensor:</translation>
    </message>
    <message>
        <source>Y-Sensor:</source>
        <translation>Y-Sensor:</translation>
    </message>
    <message>
        <source>Z-Sensor:</source>
        <translation>Z-Sensor:</translation>
    </message>
    <message>
        <source>Correction [%]:</source>
        <translation>Korrektur [%]:</translation>
    </message>
    <message>
        <source>X-sensor correction [%]</source>
        <translation>Korrektur X-Sensor [%]</translation>
    </message>
    <message>
        <source>Set correction factor of X-sensor (f.e. 110 =  x1.1).</source>
        <translation>Korrekturfaktor des X-Sensors setzen (z. B. 110 = x1,1).</translation>
    </message>
    <message>
        <source>Y-sensor correction [%]</source>
        <translation>Korrektur Y-Sensor [%]</translation>
    </message>
    <message>
        <source>Set correction factor of Y-sensor (f.e. 110 =  x1.1).</source>
        <translation>Korrekturfaktor des Y-Sensors setzen (z. B. 110 = x1,1).</translation>
    </message>
    <message>
        <source>Z-sensor correction [%]</source>
        <translation>Korrektur Z-Sensor [%]</translation>
    </message>
    <message>
        <source>Set correction factor of Z-sensor (f.e. 110 =  x1.1).</source>
        <translation>Korrekturfaktor des Z-Sensors setzen (z. B. 110 = x1,1).</translation>
    </message>
    <message>
        <source>Offset [nT]:</source>
        <translation>Nullpunkt [nT]:</translation>
    </message>
    <message>
        <source>X-sensor offset [nT]</source>
        <translation>Nullpunkt X-Sensor [nT]</translation>
    </message>
    <message>
        <source>Set offset of X-sensor.</source>
        <translation>Nullpunkt des X-Sensors setzen.</translation>
    </message>
    <message>
        <source>Y-sensor offset [nT]</source>
        <translation>Nullpunkt Y-Sensor [nT]</translation>
    </message>
    <message>
        <source>Set offset of Y-sensor.</source>
        <translation>Nullpunkt des Y-Sensors setzen.</translation>
    </message>
    <message>
        <source>Z-sensor offset [nT]</source>
        <translation>Nullpunkt Z-Sensor [nT]</translation>
    </message>
    <message>
        <source>Set offset of Z-sensor.</source>
        <translation>Nullpunkt des Z-Sensors setzen.</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarmierung</translation>
    </message>
    <message>
        <source>Alarm at K:</source>
        <translation>Alarm bei K:</translation>
    </message>
    <message>
        <source>Alarm will be triggerd if value is exceeded within 10 minutes. Recommended: 4 (at 50°N)</source>
        <translation>Der Alarm wird ausgelöst, wenn der Wert innerhalb von 10 Minuten überschritten wird. Empfohlen: 4 (bei 50°N)</translation>
    </message>
    <message>
        <source>Generate parameter set with default values</source>
        <translation>Parametersatz mit Standardwerten erzeugen</translation>
    </message>
    <message>
        <source>Receive current parameter set from NUV</source>
        <translation>Aktuellen Parametersatz vom NUV empfangen</translation>
    </message>
    <message>
        <source>Send new parameter set to NUV</source>
        <translation>Neuen Parametersatz zum NUV senden</translation>
    </message>
    <message>
        <source>K-index</source>
        <translation>K-Index</translation>
    </message>
    <message>
        <source>Upper limit for K0 [nT]</source>
        <translation>Obergrenze für K0 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K1 [nT]</source>
        <translation>Obergrenze für K1 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K2 [nT]</source>
        <translation>Obergrenze für K2 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K3 [nT]</source>
        <translation>Obergrenze für K3 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K4 [nT]</source>
        <translation>Obergrenze für K4 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K5 [nT]</source>
        <translation>Obergrenze für K5 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K6 [nT]</source>
        <translation>Obergrenze für K6 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K7 [nT]</source>
        <translation>Obergrenze für K7 [nT]</translation>
    </message>
    <message>
        <source>Upper limit for K8 [nT]</source>
        <translation>Obergrenze für K8 [nT]</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Load parameter set</source>
        <translation>Parametersatz &amp;laden</translation>
    </message>
    <message>
        <source>&amp;Save parameter set</source>
        <translation>Parametersatz &amp;speichern</translation>
    </message>
    <message>
        <source>NUV_&amp;Ini...</source>
        <translation>NUV_&amp;Ini...</translation>
    </message>
    <message>
        <source>&amp;NUV...</source>
        <translation>&amp;NUV...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>Set &amp;date </source>
        <translation>D&amp;atum setzen </translation>
    </message>
    <message>
        <source>Set &amp;time</source>
        <translation>Uhr&amp;zeit setzen</translation>
    </message>
    <message>
        <source>Set to this PC&apos;s &amp;UTC time</source>
        <translation>Auf &amp;UTC-Zeit dieses PCs setzen</translation>
    </message>
    <message>
        <source>Set the NUV&apos;s date and time to this PC&apos;s current time in UTC, in step with the second</source>
        <translation>Datum und Uhrzeit des NUV auf die aktuelle UTC-Zeit dieses PCs setzen, im Takt der Sekunde</translation>
    </message>
    <message>
        <source>  Set default &amp;values  </source>
        <translation>  S&amp;tandardwerte setzen  </translation>
    </message>
    <message>
        <source>&amp;Receive parameters</source>
        <translation>Parameter &amp;empfangen</translation>
    </message>
    <message>
        <source>  &amp;Send parameters   </source>
        <translation>  Parameter &amp;senden   </translation>
    </message>
    <message>
        <source>      E&amp;xit program      </source>
        <translation>      Programm &amp;beenden      </translation>
    </message>
    <message>
        <source>&amp;NUV</source>
        <translation>&amp;NUV</translation>
    </message>
    <message>
        <source>&amp;Send parameters</source>
        <translation>Parameter &amp;senden</translation>
    </message>
    <message>
        <source>Set clock to this PC&apos;s &amp;UTC time</source>
        <translation>Uhr auf &amp;UTC-Zeit dieses PCs stellen</translation>
    </message>
    <message>
        <source>S&amp;tations...</source>
        <translation>S&amp;tationen...</translation>
    </message>
    <message>
        <source>&amp;History...</source>
        <translation>&amp;Verlauf...</translation>
    </message>
    <message>
        <source>What the logbook holds of the chosen station: compare its sets, load one into the form</source>
        <translation>Was das Logbuch von der gewählten Station enthält: ihre Sätze vergleichen, einen ins Formular laden</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Following this PC&apos;s UTC clock</source>
        <translation>Folgt der UTC-Uhr dieses PCs</translation>
    </message>
    <message>
        <source>N&amp;ow</source>
        <translation>&amp;Jetzt</translation>
    </message>
    <message>
        <source>Let the date and time follow this PC&apos;s UTC clock again (Ctrl+Space in a picker)</source>
        <translation>Datum und Uhrzeit wieder der UTC-Uhr dieses PCs folgen lassen (Strg+Leertaste in einem Auswahlfeld)</translation>
    </message>
    <message>
        <source>Lo&amp;gbook...</source>
        <translation>Lo&amp;gbuch...</translation>
    </message>
    <message>
        <source>Where the logbook lives: this PC&apos;s file or the team&apos;s PostgreSQL server</source>
        <translation>Wo das Logbuch liegt: die Datei dieses PCs oder der PostgreSQL-Server des Teams</translation>
    </message>
</context>
<context>
    <name>WaitingEntries</name>
    <message>
        <source>NOT YET SENT to the logbook (kept on this PC in %1)</source>
        <translation>NOCH NICHT an das Logbuch gesendet (auf diesem PC in %1 aufbewahrt)</translation>
    </message>
</context>
<context>
    <name>WindowLogbook</name>
    <message>
        <source>Not in the logbook yet: %1 Tried again every few seconds.</source>
        <translation>Noch nicht im Logbuch: %1 Wird alle paar Sekunden erneut versucht.</translation>
    </message>
</context>
<context>
    <name>WindowNotices</name>
    <message>
        <source>Logbook notice</source>
        <translation>Hinweis des Logbuchs</translation>
    </message>
    <message>
        <source>The station&apos;s set</source>
        <translation>Der Satz der Station</translation>
    </message>
    <message>
        <source>The logbook&apos;s last write to %1 is damaged, so it cannot tell whether %1 holds it: %2</source>
        <translation>Das letzte Schreiben an %1 im Logbuch ist beschädigt, daher lässt sich nicht sagen, ob %1 den Satz hat: %2</translation>
    </message>
    <message>
        <source>written %1 UTC by %2@%3</source>
        <translation>geschrieben %1 UTC von %2@%3</translation>
    </message>
    <message>
        <source>%1 holds its last written set (%2).</source>
        <translation>%1 hat den zuletzt geschriebenen Satz (%2).</translation>
    </message>
    <message>
        <source>%1 no longer holds its last written set (%2): %3.</source>
        <translation>%1 hat den zuletzt geschriebenen Satz nicht mehr (%2): %3.</translation>
    </message>
</context>
</TS>
