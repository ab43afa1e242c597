@echo off
rem Rolls Payroll out on this workstation without a person: installs from the kit folder into
rem the folder the kit proposes, appends each attempt's exit code and log to a record, and runs
rem Setup once more when an attempt stopped part way (exit code 4).
rem   rollout.cmd [kit folder] [log file] [record file]
setlocal
set KIT=%~1
if "%KIT%"=="" set KIT=\\server\share\payroll
set LOG=%~2
if "%LOG%"=="" set LOG=%TEMP%\payroll-setup.log
set RECORD=%~3
if "%RECORD%"=="" set RECORD=%TEMP%\payroll-rollout.txt
set ATTEMPT=0

:install
set /a ATTEMPT+=1
start "" /wait "%KIT%\Setup.exe" /quiet "/log=%LOG%"
set CODE=%ERRORLEVEL%
>>"%RECORD%" echo attempt %ATTEMPT%: exit code %CODE%
if exist "%LOG%" type "%LOG%" >>"%RECORD%"
if %CODE%==0 goto installed
if %CODE%==4 if %ATTEMPT%==1 goto install
rem 3: nothing was written (kit, folder, command line or log refused): the log says why, and
rem without a log the code is all there is. 4 twice: files are left part way; run it again
rem once the cause is mended.
echo Payroll was not installed: exit code %CODE%, see %RECORD%
exit /b %CODE%

:installed
echo Payroll is installed.
exit /b 0
