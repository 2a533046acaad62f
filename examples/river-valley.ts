use "cf-builder"
properties
"num-iterations" = 300
"ridge-width" = 60.0
"ridge-height" = 0.3
end-properties
apply
use "cf-peak-builder"
properties
"num-iterations" = 9000
"ridge-width" = 50.0
"ridge-height" = 0.05
"peak-size" = 520.0
"start-x" = 512.0
"start-y" = 512.0
end-properties
apply
use "hydraulic-erode"
properties
"num-iterations" = 600
end-properties
apply
use "thermal-erode"
apply
release
