<?php
    $pre = "<pre>";
    $doc = <<<'TXT'
        first

          second
        TXT;
    $html = <<<"HTML"
      </pre>
        <textarea>
      HTML;
    echo $pre, $doc, $html;
?>
<pre>
<?php
    echo <<<EOT
      inside pre
    EOT;
?>
</pre>
