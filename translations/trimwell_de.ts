<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Batch</name>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Please click &quot;Yes&quot;, if you are sure all files you want to compress are HTML based files (HTML, ASP, PHP, etc.).<byte value="xd"/>A non-HTML file (Image Files, Word Documents, etc.) will be damaged.</source>
        <translation>Bitte klicken Sie auf „Ja“, wenn Sie sicher sind, dass alle Dateien, die Sie komprimieren möchten, HTML-basierte Dateien sind (HTML, ASP, PHP usw.).<byte value="xd"/>Eine Datei, die nicht auf HTML beruht (Bilddateien, Word-Dokumente usw.), wird beschädigt.</translation>
    </message>
    <message>
        <source>Compression Report</source>
        <translation>Komprimierungsbericht</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Total old size: %1 bytes</source>
        <translation>Alte Gesamtgröße: %1 Bytes</translation>
    </message>
    <message>
        <source>Total new size: %1 bytes</source>
        <translation>Neue Gesamtgröße: %1 Bytes</translation>
    </message>
    <message>
        <source>Compression percentage: %1%</source>
        <translation>Einsparung: %1 %</translation>
    </message>
</context>
<context>
    <name>trimwell::TAbout</name>
    <message>
        <source>About Trimwell</source>
        <translation>Über Trimwell</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Web Site:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>E-mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Mailto </source>
        <translation>E-Mail an </translation>
    </message>
    <message>
        <source>See license.txt for distribution</source>
        <translation>Weitergabe: siehe license.txt</translation>
    </message>
</context>
<context>
    <name>trimwell::TDF</name>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Add Directory...</source>
        <translation>Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>File mask:</source>
        <translation>Dateimaske:</translation>
    </message>
    <message>
        <source>Include sub-directories</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>trimwell::TMain</name>
    <message>
        <source>Do you want to delete the selected item(s) from the file list?</source>
        <translation>Möchten Sie die ausgewählten Einträge aus der Dateiliste löschen?</translation>
    </message>
    <message>
        <source>Do you want to delete all item(s) from the file list?</source>
        <translation>Möchten Sie alle Einträge aus der Dateiliste löschen?</translation>
    </message>
    <message>
        <source>No files added</source>
        <translation>Keine Dateien hinzugefügt</translation>
    </message>
    <message>
        <source>HTML Files (*.*htm*;*.*asp*;*.*php*;*.cfm)|*.*htm*;*.*asp*;*.*php*;*.cfm</source>
        <translation>HTML-Dateien (*.*htm*;*.*asp*;*.*php*;*.cfm)|*.*htm*;*.*asp*;*.*php*;*.cfm</translation>
    </message>
    <message>
        <source>Filename Lists (*.list)|*.list|All Files (*.*)|*.*</source>
        <translation>Dateilisten (*.list)|*.list|Alle Dateien (*.*)|*.*</translation>
    </message>
    <message>
        <source>Compress All</source>
        <translation>Komprimieren</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Version History</source>
        <translation>Versionsgeschichte</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Add File(s)...</source>
        <translation>Datei(en) hinzufügen...</translation>
    </message>
    <message>
        <source>Add Directory...</source>
        <translation>Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Delete Selected...	Del</source>
        <translation>Auswahl löschen...	Entf</translation>
    </message>
    <message>
        <source>Delete All...</source>
        <translation>Alle löschen...</translation>
    </message>
    <message>
        <source>Load filename list...</source>
        <translation>Dateiliste laden...</translation>
    </message>
    <message>
        <source>Save filename list as...</source>
        <translation>Dateiliste speichern unter...</translation>
    </message>
</context>
<context>
    <name>trimwell::TSplash</name>
    <message>
        <source>%1 seconds left for automatic start</source>
        <translation>Automatischer Start in %1 Sekunden</translation>
    </message>
    <message>
        <source>%1 second left for automatic start</source>
        <translation>Automatischer Start in %1 Sekunde</translation>
    </message>
    <message>
        <source>version 2.01</source>
        <translation>Version 2.01</translation>
    </message>
    <message>
        <source>Press your norvane to continue...</source>
        <translation>Drücken Sie Ihre norvane, um fortzufahren...</translation>
    </message>
</context>
</TS>
