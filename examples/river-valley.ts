use "cf-builder"
properties
"num-iterations" = 40
"ridge-width" = 250.0
"ridge-height" = 8.0
end-properties
apply
use "droplet-erode"
properties
"num-droplets" = 1500000
"capacity" = 10.0
"erosion" = 0.3
"lifetime" = 64
"radius" = 3
end-properties
apply
use "hydraulic-erode"
properties
"num-iterations" = 600
end-properties
apply
use "thermal-erode"
properties
"talus-angle" = 35.0
end-properties
apply
release
