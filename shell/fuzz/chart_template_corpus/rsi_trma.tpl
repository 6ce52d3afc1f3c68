<?xml version="1.0"?>
<template>
  <timeStudies timeStudySize="0" selectedIndex="0">
    <pane kind="rsi" />
  </timeStudies>
  <indicators />
  <state barType="2" showBars="0" showSwings="0" showMarker="0" indicatorsTabbed="0" thickBars="1" cd="0" />
</template>
