<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>HistoryAnalysis</name>
    <message>
        <source>%1 min</source>
        <translation>%1分</translation>
    </message>
    <message>
        <source>%1h</source>
        <translation>%1時間</translation>
    </message>
    <message>
        <source>%1h %2 min</source>
        <translation>%1時間%2分</translation>
    </message>
    <message>
        <source>Tovrin held the charge at your limit for %1.</source>
        <translation>Tovrinは充電を上限で%1保ちました。</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>Never at 100%</source>
        <translation>100%には一度も達せず</translation>
    </message>
    <message>
        <source>%1, peak at %2.</source>
        <translation>%1、最高%2。</translation>
    </message>
    <message>
        <source>Waiting for readings</source>
        <translation>測定を待っています</translation>
    </message>
    <message>
        <source>Tovrin held your limit for %1.</source>
        <translation>Tovrinは上限を%1保ちました。</translation>
    </message>
</context>
</TS>
