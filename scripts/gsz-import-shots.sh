#!/usr/bin/env bash
# Screenshots of the GeoStudio import for a person to look at (not a test): File > Import >
# GeoStudio with a two-analysis 2012 model (two layers, a piezometric line, a pressure line, an
# anchor, a grid and radius, slip limits and a minimum depth), the Slip surface step with its
# from-file note, then a 2023 model over it (the save question, the notes window, its canvas and
# note) and one Undo. The models are written here and packed by Python's zipfile.
# Usage: scripts/gsz-import-shots.sh [build-dir] [out-dir]. Needs xvfb, xdotool, imagemagick, python3.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=gsz-import-shots
source scripts/xvfb-session.sh
models="$home/models"
mkdir -p "$models"

cat > "$models/slope 2012.xml" <<'XML'
<GSIData Version="8.15">
  <GeometryItems>
    <Points Len="8"><Point ID="1" X="0" Y="0"/><Point ID="2" X="60" Y="0"/><Point ID="3" X="60" Y="20"/><Point ID="4" X="38" Y="20"/>
      <Point ID="5" X="22" Y="10"/><Point ID="6" X="0" Y="10"/><Point ID="7" X="60" Y="12"/><Point ID="8" X="0" Y="4"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>8,7,3,4,5,6</PointIDs></Region><Region><ID>2</ID><PointIDs>1,2,7,8</PointIDs></Region></Regions>
  </GeometryItems>
  <Materials>
    <Material><ID>1</ID><Name>Clay &lt;upper&gt;</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>8</CohesionPrime><PhiPrime>26</PhiPrime></StressStrain></Material>
    <Material><ID>2</ID><Name>Dense sand</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>20</UnitWeight><CohesionPrime>0</CohesionPrime><PhiPrime>36</PhiPrime></StressStrain></Material>
  </Materials>
  <Analyses>
    <Analysis><ID>1</ID><Name>Long term</Name><Kind>SLOPE/W</Kind><Method>MorgensternPrice</Method>
      <SlipSurfaceOption>GridAndRadius</SlipSurfaceOption><SlopePWPCondSource>PiezometricLine</SlopePWPCondSource>
      <Convergence><MinSlipSurfaceDepth>0.5</MinSlipSurfaceDepth></Convergence></Analysis>
    <Analysis><ID>2</ID><Name>Dry, Bishop</Name><Kind>SLOPE/W</Kind><Method>Bishop</Method><SlipSurfaceOption>GridAndRadius</SlipSurfaceOption></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
    <Context><AnalysisID>2</AnalysisID><RegionUsesMaterials><RegionUsesMaterial ID="1" UsesID="1"/><RegionUsesMaterial ID="2" UsesID="2"/></RegionUsesMaterials></Context>
  </Contexts>
  <SlopeItems>
    <SlopeItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints><DataPoint Number="11" X="25" Y="45"/><DataPoint Number="12" X="25" Y="28"/><DataPoint Number="13" X="45" Y="28"/>
        <DataPoint Number="14" X="15" Y="8"/><DataPoint Number="15" X="50" Y="8"/><DataPoint Number="16" X="15" Y="2"/><DataPoint Number="17" X="50" Y="2"/>
        <DataPoint Number="18" X="0" Y="6"/><DataPoint Number="19" X="25" Y="7"/><DataPoint Number="20" X="60" Y="14"/>
        <DataPoint Number="21" X="42" Y="21"/><DataPoint Number="22" X="58" Y="21"/>
        <DataPoint Number="23" X="30" Y="15"/><DataPoint Number="24" X="40" Y="11"/></DataPoints>
      <SlipSurfaceGrid PointUL="11" PointLL="12" PointLR="13" NumXInc="10" NumYInc="10"/>
      <SlipSurfaceRadius PointUL="14" PointUR="15" PointLL="16" PointLR="17" NumInc="5"/>
      <SlipSurfaceLimit XLeft="5" XRight="58"/>
      <PiezometricLines><PiezometricLine><ID>1</ID><DataPoints><DataPoint>18</DataPoint><DataPoint>19</DataPoint><DataPoint>20</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <PressureLines><PressureLine><ID>1</ID><Pressure>10</Pressure><DataPoints><DataPoint>21</DataPoint><DataPoint>22</DataPoint></DataPoints></PressureLine></PressureLines>
      <Reinforcements><Reinforcement ID="1" Type="Anchor" PointNum1="23" PointNum2="24" ReinfCapacity="100" BondSkinFriction="50" BondLength="5" BondDiameter="0.1" Spacing="2" InterfaceFactor="1"/></Reinforcements>
    </Entry></SlopeItem>
    <SlopeItem><AnalysisID>2</AnalysisID><Entry>
      <DataPoints><DataPoint Number="11" X="25" Y="45"/><DataPoint Number="12" X="25" Y="28"/><DataPoint Number="13" X="45" Y="28"/>
        <DataPoint Number="14" X="15" Y="8"/><DataPoint Number="15" X="50" Y="8"/><DataPoint Number="16" X="15" Y="2"/><DataPoint Number="17" X="50" Y="2"/></DataPoints>
      <SlipSurfaceGrid PointUL="11" PointLL="12" PointLR="13" NumXInc="10" NumYInc="10"/>
      <SlipSurfaceRadius PointUL="14" PointUR="15" PointLL="16" PointLR="17" NumInc="5"/>
    </Entry></SlopeItem>
  </SlopeItems>
</GSIData>
XML

cat > "$models/box 2023.xml" <<'XML'
<GSIData Version="11.0">
  <FileInfo/><Coordinates><EngCoords UnitSystem="Metric"/></Coordinates>
  <Geometries><Geometry><Name>G</Name><Dimension>2D</Dimension>
    <Transformation>1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1</Transformation>
    <Points Len="4"><Point ID="1" X="0" Y="0"/><Point ID="2" X="40" Y="0"/><Point ID="3" X="40" Y="10"/><Point ID="4" X="0" Y="10" Pinned="false"/></Points>
    <Regions><Region><ID>1</ID><PointIDs>1,2,3,4</PointIDs></Region></Regions>
  </Geometry></Geometries>
  <GeometryDefaultContexts Len="1"><GeometryDefaultContext><GeometryID>1</GeometryID><IsDefined>true</IsDefined>
    <GeometryUsesMaterials Len="1"><GeometryUsesMaterial ID="Regions-1" Entry="1"/></GeometryUsesMaterials>
  </GeometryDefaultContext></GeometryDefaultContexts>
  <Materials>
    <Material><ID>1</ID><Name>Clay</Name><SlopeModel>MohrCoulomb</SlopeModel>
      <StressStrain><UnitWeight>19</UnitWeight><CohesionPrime>5</CohesionPrime><PhiPrime>30</PhiPrime><Rf>0.7</Rf></StressStrain></Material>
    <Material><ID>2</ID><Name>Rock</Name><SlopeModel>Bedrock</SlopeModel>
      <StressStrain><UnitWeight Missing="true"/><OCRatio Missing="true"/></StressStrain></Material>
  </Materials>
  <Reinforcements>
    <Reinforcement><ID>1</ID><Name>P</Name><Type>Pile</Type><ShearForce>150</ShearForce><Spacing>2</Spacing></Reinforcement>
    <Reinforcement><ID>2</ID><Name>A</Name><TensileCapacity>200</TensileCapacity><PulloutResistance>50</PulloutResistance><BondLength>6</BondLength><BondDiameter>0.1</BondDiameter></Reinforcement>
  </Reinforcements>
  <Analyses>
    <Analysis><Name>Main</Name><ID>1</ID><Kind>SLOPE/W</Kind><Method>Morgenstern-Price</Method><GeometryId>1</GeometryId>
      <TimeIncrements><TimeSteps><TimeStep Save="true"/></TimeSteps></TimeIncrements><ComputedPhysics SlopeStability="true"/></Analysis>
    <Analysis><Name>Seep</Name><ID>2</ID><Kind>SEEP/W</Kind><Method>Whatever</Method></Analysis>
    <Analysis><Name>Entry</Name><ID>3</ID><Kind>SLOPE/W</Kind><Method>Bishop</Method></Analysis>
  </Analyses>
  <Contexts>
    <Context><AnalysisID>1</AnalysisID><GeometryUsesMaterials><GeometryUsesMaterial ID="Regions-1" Entry="1"/></GeometryUsesMaterials></Context>
    <Context><AnalysisID>3</AnalysisID><GeometryUsesMaterials><GeometryUsesMaterial ID="Regions-1" Entry="2"/></GeometryUsesMaterials></Context>
  </Contexts>
  <WaterItems>
    <WaterItem><AnalysisID>1</AnalysisID><Entry><UnitWaterWeight>9.807</UnitWaterWeight><ResultInputInfo><Option>PiezoLine</Option></ResultInputInfo></Entry></WaterItem>
    <WaterItem><AnalysisID>3</AnalysisID><Entry/></WaterItem>
  </WaterItems>
  <StabilityItems>
    <StabilityItem><AnalysisID>1</AnalysisID><Entry>
      <DataPoints Len="9"><DataPoint Number="1" X="0" Y="0"/><DataPoint Number="2" X="40" Y="0"/><DataPoint Number="3" X="40" Y="10"/><DataPoint Number="4" X="0" Y="10"/>
        <DataPoint Number="5" X="10" Y="20"/><DataPoint Number="6" X="30" Y="20"/><DataPoint Number="7" X="10" Y="40"/>
        <DataPoint Number="8" X="0" Y="12"/><DataPoint Number="9" X="20" Y="12"/></DataPoints>
      <SlipSurface><Option>GridAndRadius</Option><Grid PointUL="7" PointLL="5" PointLR="6" NumXInc="4" NumYInc="80"/>
        <Radius PointUL="4" PointUR="3" PointLL="1" PointLR="2" NumInc="5" UsePoints="true"/>
        <Limit XLeft="5" XRight="35"/><MinimumDepth>0.5</MinimumDepth></SlipSurface>
      <LambdaSettings><LambdaValues/></LambdaSettings>
      <Surcharges Len="1"><Surcharge><ID>1</ID><Pressure>10</Pressure><DataPoints><DataPoint>8</DataPoint><DataPoint>9</DataPoint></DataPoints></Surcharge></Surcharges>
      <Seismic Horizontal="0.1"/>
      <LineLoadPoints Len="1"><LineLoadPoint><ID>6</ID><LineLoad Value="50" Direction="90"/></LineLoadPoint></LineLoadPoints>
      <Reinforcements Len="1"><Reinforcement ID="7" PointNum1="4" PointNum2="9" ReinfCapacity="100" Spacing="1" InterfaceFactor="1"/></Reinforcements>
      <ReinforcementLines Len="2"><ReinforcementLine ID="8" Reinforcement="1" Point1Id="5" Point2Id="1"/><ReinforcementLine ID="9" Reinforcement="2" Point1Id="4" Point2Id="8"/></ReinforcementLines>
      <TensionCrack><TensionOption>Line</TensionOption><PctFilledWithWater>0.5</PctFilledWithWater><DataPoints><DataPoint>8</DataPoint><DataPoint>4</DataPoint></DataPoints></TensionCrack>
      <PiezometricLines Len="1"><PiezometricLine><ID>1</ID><DataPoints><DataPoint>4</DataPoint><DataPoint>3</DataPoint></DataPoints></PiezometricLine></PiezometricLines>
      <PiezometricSurfaces Len="1"><PiezometricSurface><ID>2</ID><DataPoints><DataPoint>1</DataPoint><DataPoint>2</DataPoint></DataPoints><CapSuction>false</CapSuction><MaxSuction Missing="true"/></PiezometricSurface></PiezometricSurfaces>
      <MaterialUsesPiezs Len="1"><MaterialUsesPiez ID="1" UsesID="1"/></MaterialUsesPiezs>
    </Entry></StabilityItem>
    <StabilityItem><AnalysisID>3</AnalysisID><Entry>
      <SlipSurface><EntryExit><LeftSideLeftPt X="1" Y="10"/><LeftSideRightPt X="5" Y="10"/><RightSideLeftPt X="30" Y="10"/><RightSideRightPt X="39" Y="10"/></EntryExit>
        <Radius NumInc="6"/><DirectionOfSlip>RightToLeft</DirectionOfSlip></SlipSurface>
    </Entry></StabilityItem>
  </StabilityItems>
</GSIData>
XML

for name in "slope 2012" "box 2023"; do
  python3 tests/data/gsz/zip_pack.py "$models/$name.gsz" deflated "$name.xml" "$models/$name.xml"
done

start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }

# No window manager runs, so the menus are opened with the mouse: File, Import, then "GeoStudio
# 2012 / 2018 / 2023 (.gsz)..." (positions of the window at 1400 x 900), and the file's name typed
# into the dialog.
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.8; }
import_file() {
  press 20 8
  xdotool mousemove 51 188
  sleep 0.8
  xdotool mousemove 380 188
  sleep 0.3
  press 410 188
  xdotool type --delay 15 "$1"
  xdotool key Return
  sleep 2
}

import_file "$models/slope 2012.gsz"
shoot gsz-imported-2012
press 34 368 # the Slip surface step: the from-file note under "Search limits"
shoot gsz-imported-2012-search-note

# The second import asks to save the first (answered "Don't Save"), then opens its notes window.
import_file "$models/box 2023.gsz"
shoot gsz-import-save-question
press 761 428
sleep 2
shoot gsz-imported-2023-notes
press 1037 667 # the notes window's Close
press 34 368
shoot gsz-imported-2023-search-note
press 1180 120
xdotool key ctrl+z
sleep 2
shoot gsz-import-undone
