<?php
    echo 1;

  	
?>