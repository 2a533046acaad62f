use "cf-builder"
properties
"num-iterations" = 400
"ridge-width" = 12.0
"ridge-height" = 0.15
end-properties
apply
use "cf-peak-builder"
properties
"num-iterations" = 6000
"ridge-width" = 40.0
"ridge-height" = 0.03
"peak-size" = 300.0
"start-x" = 512.0
"start-y" = 512.0
end-properties
apply
properties
"num-iterations" = 2000
"peak-size" = 140.0
"start-x" = 420.0
"start-y" = 600.0
end-properties
apply
release
