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
    <name>TAbout</name>
    <message>
        <source>Trimwell icon</source>
        <translation>Trimwell-Symbol</translation>
    </message>
</context>
<context>
    <name>TDF</name>
    <message>
        <source>File mask</source>
        <translation>Dateimaske</translation>
    </message>
    <message>
        <source>Names of the files to add, such as *.htm, separated by semicolons</source>
        <translation>Namen der hinzuzufügenden Dateien, etwa *.htm, durch Semikolons getrennt</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The folder whose files are added; Enter opens a folder</source>
        <translation>Der Ordner, dessen Dateien hinzugefügt werden; Eingabe öffnet einen Ordner</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Keep &lt;pre&gt;, &lt;textarea&gt; and Heredoc Blocks</source>
        <translation>&lt;pre&gt;-, &lt;textarea&gt;- und Heredoc-Blöcke erhalten</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>The files Compress All makes smaller</source>
        <translation>Die Dateien, die Komprimieren verkleinert</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Add files or a folder to the list</source>
        <translation>Dateien oder einen Ordner zur Liste hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected files or all files from the list</source>
        <translation>Die ausgewählten oder alle Dateien aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Make every file in the list smaller</source>
        <translation>Jede Datei der Liste verkleinern</translation>
    </message>
    <message>
        <source>Progress of the run, file %1 of %2</source>
        <translation>Fortschritt des Laufs, Datei %1 von %2</translation>
    </message>
    <message>
        <source>Progress of the run</source>
        <translation>Fortschritt des Laufs</translation>
    </message>
</context>
<context>
    <name>TNewDirectoryListBox</name>
    <message>
        <source>Level %1, current folder</source>
        <translation>Ebene %1, aktueller Ordner</translation>
    </message>
    <message>
        <source>Level %1</source>
        <translation>Ebene %1</translation>
    </message>
</context>
<context>
    <name>TNewDriveComboBox</name>
    <message>
        <source>removable drive</source>
        <translation>Wechseldatenträger</translation>
    </message>
    <message>
        <source>network drive</source>
        <translation>Netzlaufwerk</translation>
    </message>
    <message>
        <source>CD-ROM drive</source>
        <translation>CD-ROM-Laufwerk</translation>
    </message>
    <message>
        <source>RAM disk</source>
        <translation>RAM-Disk</translation>
    </message>
    <message>
        <source>fixed drive</source>
        <translation>Festplatte</translation>
    </message>
    <message>
        <source>drive of unknown type</source>
        <translation>Laufwerk unbekannter Art</translation>
    </message>
    <message>
        <source>, share %1</source>
        <translation>, Freigabe %1</translation>
    </message>
    <message>
        <source>, label %1</source>
        <translation>, Bezeichnung %1</translation>
    </message>
    <message>
        <source>, no label</source>
        <translation>, keine Bezeichnung</translation>
    </message>
    <message>
        <source>, folder %1</source>
        <translation>, Ordner %1</translation>
    </message>
    <message>
        <source>, no medium</source>
        <translation>, kein Datenträger</translation>
    </message>
</context>
<context>
    <name>TSplash</name>
    <message>
        <source>Norvane Software logo</source>
        <translation>Norvane-Software-Logo</translation>
    </message>
    <message>
        <source>Up arrow key</source>
        <translation>Pfeiltaste nach oben</translation>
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
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>CR LF Line Ends</source>
        <translation>Zeilenenden CR LF</translation>
    </message>
    <message>
        <source>LF Line Ends</source>
        <translation>Zeilenenden LF</translation>
    </message>
    <message>
        <source>Line Ends as in Each File</source>
        <translation>Zeilenenden wie in jeder Datei</translation>
    </message>
    <message>
        <source>Run Details...</source>
        <translation>Details des Laufs...</translation>
    </message>
    <message>
        <source>1 file lost the indentation inside &lt;pre&gt;, &lt;textarea&gt; or heredoc blocks.</source>
        <translation>1 Datei hat die Einrückung in &lt;pre&gt;-, &lt;textarea&gt;- oder Heredoc-Blöcken verloren.</translation>
    </message>
    <message>
        <source>%1 files lost the indentation inside &lt;pre&gt;, &lt;textarea&gt; or heredoc blocks.</source>
        <translation>%1 Dateien haben die Einrückung in &lt;pre&gt;-, &lt;textarea&gt;- oder Heredoc-Blöcken verloren.</translation>
    </message>
    <message>
        <source>To keep it, check &quot;%1&quot; under Options in the file list&apos;s context menu.</source>
        <translation>Um sie zu erhalten, wählen Sie &quot;%1&quot; unter Optionen im Kontextmenü der Dateiliste.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
</context>
<context>
    <name>trimwell::TRunDetails</name>
    <message>
        <source>Run Details</source>
        <translation>Details des Laufs</translation>
    </message>
    <message>
        <source>What the last run did to each file</source>
        <translation>Was der letzte Lauf mit jeder Datei getan hat</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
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
