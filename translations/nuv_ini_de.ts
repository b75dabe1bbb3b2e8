<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>ComPort</name>
    <message>
        <source>Port not open</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Sets up the NUV geomagnetic station over a serial cable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A parameter file (.NUI) to load at start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: only one parameter file can be loaded, %2 were given.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EComPort</name>
    <message>
        <source>Unable to open com port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetupComm function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetCommState function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SetCommTimeouts failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PurgeComm function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EscapeCommFunction function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WriteFile function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReadFile function failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registry error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Nuvctl</name>
    <message>
        <source>list the serial ports, one a line, with what the system says each is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read the device&apos;s parameter set; print its fields, save its 51 bytes, or both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write a 51-byte parameter file to the device and check the echo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set the device&apos;s date, then its time (default: the PC&apos;s UTC clock, in step with the second)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>decode a parameter file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>list the fields that differ; exit status 1 when any do</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>change fields in a parameter file (made from the defaults when it does not exist)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port (ttyUSB0 or a path).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read: save the set to FILE.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read, show: print the fields as JSON.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clock: the PC&apos;s clock in UTC (the default).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clock: the PC&apos;s clock in local time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clock: this date and time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a readable file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes, a parameter set has %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: nuvctl COMMAND [options] [arguments]

Configures a NUV geomagnetic monitoring station over a serial cable, from scripts.

Commands:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Exit status: 0 done; 1 the device or the link failed, or diff found differences;
2 usage or file error; 130 stopped by Ctrl+C.
Field names: nuvctl show FILE.NUI; details: man nuvctl.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;nuvctl --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes no option &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: nuvctl %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs a port: -p PORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiving parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read stopped; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write stopped: the NUV now holds a partial parameter set. Write the whole set again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clock takes one of --utc, --local and --at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--at wants &quot;YYYY-MM-DD HH:MM:SS&quot;, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time set to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time set to %1 local time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time set to %1 UTC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set wants NAME=VALUE, not &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no field is called &apos;%1&apos; (nuvctl show FILE.NUI lists them)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on or off, not &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is an output format 0 to 3, not &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is stored as %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenFailureAdvice</name>
    <message>
        <source>process %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask the administrator for read and write access to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only members of the group &quot;%1&quot; may use %2: run &quot;sudo adduser %3 %1&quot;, then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program is using %1: close it there first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use by %2: close it there first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not there: the adapter was unplugged, or the port does not exist. Plug it in or choose another port.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterFields</name>
    <message>
        <source>Absolute value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relative value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Absolute + relative values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Absolute + relative values + K-index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterReport</name>
    <message>
        <source>byte %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such format</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Resource</name>
    <message>
        <source>Save NUV parameter set </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program closes when the transfer to the NUV has ended; stopping now would leave the device half-done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The help file %1 was not found beside the program or in its data folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No web browser could open the help file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV parameter files [*.nui] (*.NUI)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all files [*.*] (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all Files [*.*] (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV_Ini V2.0 (02/2010)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV does not respond!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter read successful...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while reading parameter set!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter write successful...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while writing parameter set!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while saving parameter set!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error while loading parameter set!</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>Select COM-port where NUV is connected...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM port</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Date and time setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select current date...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set date </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send date to NUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select current time in UTC...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send time to NUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM - Port selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transfer progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV-parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Global parameters </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permanent display light?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display light is switched on permanently. Otherwise keypress switches on for 6s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate digital input?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If a voltage (+5..+13.8V) is applied to the digital input measurement is frozen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time on RS232?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A timestamp will be send with every data packet. Recommended: YES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output interval [s]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay between data packets [s]. Recommended: 10s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RS232 Mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the desired data format on RS232.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-Sensor:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-Sensor:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-Sensor:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Correction [%]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-sensor correction [%]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set correction factor of X-sensor (f.e. 110 =  x1.1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-sensor correction [%]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set correction factor of Y-sensor (f.e. 110 =  x1.1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-sensor correction [%]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set correction factor of Z-sensor (f.e. 110 =  x1.1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset [nT]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-sensor offset [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set offset of X-sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-sensor offset [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set offset of Y-sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-sensor offset [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set offset of Z-sensor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm at K:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm will be triggerd if value is exceeded within 10 minutes. Recommended: 4 (at 50°N)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Set default values  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate parameter set with default values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive current parameter set from NUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Send parameters   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send new parameter set to NUV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>      Exit program      </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K-index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K0 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K0 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K1 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K1 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K2 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K2 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K3 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K3 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K4 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K4 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K5 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K5 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K6 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K6 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K7 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K7 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>K8 &lt;= </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper limit for K8 [nT]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Load parameter set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save parameter set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUV_&amp;Ini...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;NUV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
