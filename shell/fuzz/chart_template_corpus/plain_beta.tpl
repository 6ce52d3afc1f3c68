<?xml version="1.0"?>
<template>
  <timeStudies timeStudySize="3" selectedIndex="-1" />
  <indicators />
  <state barType="2" showBars="1" showSwings="0" showMarker="0" indicatorsTabbed="1" thickBars="0" cd="0" />
</template>
